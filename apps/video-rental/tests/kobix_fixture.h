// Kobix on fixture files in a fresh folder, driven headless as a clerk would drive it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/record_file.h"
#include "apps/video-rental/data_files.h"
#include "apps/video-rental/kobix.h"
#include "platform/basic/date.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/controls.h"
#include "runtime/runtime.h"
#include "screen/screen.h"

namespace qx::video_rental::test {

namespace fm = qx::forms;
using qx::text::to_utf8;
inline std::u16string u16(std::string_view s) { return qx::text::from_utf8(s); }
inline std::string u8(std::u16string_view s) { return qx::text::to_utf8(s); }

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

// Writes records given as their text without CR LF (status first).
inline void WriteRaw(const std::filesystem::path& path, const std::vector<std::string>& records) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& r : records) out << qx::text::to_cp932(qx::text::from_utf8(r)).value() << "\r\n";
}

// The file's bytes, CP932 decoded; records one a line without their CR LF.
inline std::vector<std::string> Records(const std::filesystem::path& path, int length) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  for (size_t at = 0; at + static_cast<size_t>(length) <= bytes.size(); at += static_cast<size_t>(length))
    out.push_back(u8(qx::text::from_cp932(bytes.substr(at, static_cast<size_t>(length) - 2))));
  return out;
}

class KobixTest : public ::testing::Test {
 protected:
  KobixTest() {
    folder = std::filesystem::temp_directory_path() /
             ("kobix-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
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
    std::filesystem::remove_all(folder);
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
  std::string message() { return u8(qx::text::Trim(form().get<fm::TextBox>(u"TX_Message").Text())); }
  std::string focus_name() {
    fm::Control* c = driver.focus();
    return c ? u8(c->Name()) + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : "") : "";
  }
  // Types into the focused box and ends the entry with Enter.
  void Enter(std::u16string_view typed) {
    driver.type(typed);
    driver.key(fm::VK_RETURN);
  }
  fm::MenuItem& menu(std::u16string_view name) { return form().get<fm::MenuItem>(name); }
  std::vector<std::string> SlipRecords() { return Records(folder / "KobixCd.Fil", RentalSlipRecord::kLength); }
  std::vector<std::string> Prompts() const {
    std::vector<std::string> out;
    for (const auto& b : driver.boxes()) out.push_back(u8(b.box.prompt));
    return out;
  }

  std::filesystem::path folder;
  qx::winapi::ModelApi model;
  qx::winapi::RecordingApi api{&model};
  qx::winapi::ScopedApi scoped{api};
  fm::Session session;
  qx::testing::Driver driver{session};
  std::unique_ptr<Kobix> kobix;
};

}  // namespace qx::video_rental::test
