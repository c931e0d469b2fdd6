// Kobix on fixture files in a fresh folder, driven headless as a clerk would drive it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/record_file.h"
#include "apps/common/tests/record_bytes.h"
#include "apps/video-rental/data_files.h"
#include "apps/video-rental/kobix.h"
#include "platform/basic/date.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/prompts.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/controls.h"
#include "runtime/runtime.h"
#include "screen/screen.h"

namespace qx::video_rental::test {

namespace fm = qx::forms;
using qx::apps::test::Lines;
using qx::apps::test::Records;
using qx::apps::test::u16;
using qx::apps::test::u8;
using qx::apps::test::WriteRaw;
using qx::text::to_utf8;

// Slip 40 of two lines, slip 41 deleted: the next slip is 42. No video is back yet.
inline const Lines kStoredSlips = {
    "140    100001A2026/12/01  1AC-00001 3  800 2026/12/04         800      ",
    "140    100001A2026/12/01  2DR-00003 2  300 2026/12/03        1100      ",
    "041    100007T2026/12/02  1DR-00003 3  300 2026/12/05         300      ",
};
// Slip 42 of one line, after the stored slips: with it a new slip is number 43.
inline const std::string kSlip42 =
    "142    100004S2026/12/03  1AN-00002 2  200 2026/12/05         200      ";
// The first slip on an empty file: customer 100004 (kind "S": fee 1 lowered by 200) takes
// AC-00001 for three days and DR-00003 for five.
inline const std::string kLine1 =
    "11     100004S2026/12/14  1AC-00001 3  600 2026/12/17        1000      ";
inline const std::string kLine2 =
    "11     100004S2026/12/14  2DR-00003 5  400 2026/12/19        1000      ";

// One record's fields in layout order, without status and CR LF.
using Fields = std::vector<std::u16string>;

// Writes records into a file of the layout, status "1" unless the record is listed as deleted.
inline void WriteFile(const std::filesystem::path& path, qx::apps::RecordLayout layout,
                      const std::vector<std::pair<Field, int>>& shape,
                      const std::vector<Fields>& records, const std::vector<bool>& deleted = {}) {
  qx::apps::RecordFile f(layout);
  ASSERT_NE(f.OpenFile(qx::text::from_utf8(path.string())), qx::apps::rfFailed);
  for (size_t i = 0; i < records.size(); ++i) {
    for (size_t j = 0; j < shape.size(); ++j)
      f.set_field(shape[j].first.offset, shape[j].first.width, records[i][j], shape[j].second != 0);
    ASSERT_EQ(f.AppendRec(), qx::apps::rfDone);
    if (i < deleted.size() && deleted[i]) {
      ASSERT_EQ(f.DeleteRec(), qx::apps::rfDone);
    }
  }
  f.CloseFile();
}

class KobixTest : public ::testing::Test {
 protected:
  KobixTest() {
    qx::runtime::QX_SetMessageModule({});
    qx::basic::SetClockForTest(*qx::basic::make_date(2026, 12, 14, 10, 0, 0));
    using C = RenterRecord;
    WriteFile(folder / "Kyaku.Fil", C::kLayout,
              {{C::kCode, 0}, {C::kName, 0}, {C::kKind, 0}, {C::kAge, 0}},
              {{u"100001", u"山田　太郎", u"A", u"34"},
               {u"100004", u"高橋　美咲", u"S", u"20"},
               {u"100007", u"渡辺　翔", u"T", u"16"},
               {u"100021", u"橋本　亮", u"S", u"18"}});
    using V = VideoRecord;
    WriteFile(folder / "VideoCd.Fil", V::kLayout,
              {{V::kCode, 0}, {V::kTitle, 0}, {V::kFee1, 1}, {V::kFee2, 1}, {V::kRestriction, 0}},
              {{u"AC-00001", u"炎の追跡者", u"400", u"200", u" "},
               {u"AC-00004", u"夜明けの狙撃手", u"500", u"300", u"A"},
               {u"DR-00003", u"雪国の春", u"200", u"100", u" "},
               {u"AN-00002", u"星の子供たち", u"300", u"100", u" "}});
  }
  ~KobixTest() override {
    kobix.reset();
    qx::basic::SetClockForTest(std::nullopt);
    qx::runtime::QX_SetMessageModule({});
  }

  // Starts the program: the window loads and the first timer tick opens the files.
  void Start() {
    kobix = std::make_unique<Kobix>(session, folder);
    driver.run([&] { kobix->Show(); });
    driver.tick(1);
  }

  qx::screen::Screen& s() { return *kobix->screen; }
  qx::runtime::ScreenBlock& pp() { return kobix->screen->pp; }
  fm::Form& form() { return kobix->form; }
  // The control of an item: head/tail by name, a line column in shown row `row`.
  fm::TextBox& box(std::u16string_view name, int row = -1) {
    return row < 0 ? form().get<fm::TextBox>(name) : form().get<fm::TextBox>(name, row);
  }
  std::string text(std::u16string_view name, int row = -1) {
    return u8(qx::text::Trim(box(name, row).Text()));
  }
  std::string message() {
    return u8(qx::text::Trim(form().get<fm::TextBox>(u"TX_Message").Text()));
  }
  std::string focus_name() {
    fm::Control* c = driver.focus();
    return c ? u8(c->Name()) + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : "") : "";
  }
  // Types into the focused box and ends the entry with Enter.
  void Enter(std::u16string_view typed) {
    driver.type(typed);
    driver.key(fm::VK_RETURN);
  }
  // A stored slip called up from the start screen: its number typed over the proposal, the
  // change to update mode answered OK.
  void OpenSlip(std::u16string_view number) {
    driver.click(box(u"HD_ビデオ貸出コード"));
    driver.key(fm::VK_BACK).key(fm::VK_BACK);
    driver.answer_box(fm::vbOK);  // to update mode
    Enter(number);
  }
  fm::MenuItem& menu(std::u16string_view name) { return form().get<fm::MenuItem>(name); }
  std::vector<std::string> SlipRecords() {
    return Records(folder / "KobixCd.Fil", RentalSlipRecord::kLength);
  }
  std::vector<std::string> Prompts() const { return qx::testing::Prompts(driver); }

  qx::testing::TempFolder temp{"kobix"};
  std::filesystem::path folder = temp.path();
  qx::winapi::ModelApi model;
  qx::winapi::RecordingApi api{&model};
  qx::winapi::ScopedApi scoped{api};
  fm::Session session;
  qx::testing::Driver driver{session};
  std::unique_ptr<Kobix> kobix;
};

}  // namespace qx::video_rental::test
