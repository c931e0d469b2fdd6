// Dervalt with its own hooks and rules on fixture files in a fresh folder, driven headless as a
// clerk would drive it, the clock at 2026-12-14 10:00. The four code files hold a few codes each;
// each test writes the change records it starts from.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/record_file.h"
#include "apps/common/tests/record_bytes.h"
#include "apps/personnel/data_files.h"
#include "apps/personnel/dervalt.h"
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

namespace qx::personnel::test {

namespace fm = qx::forms;
namespace rt = qx::runtime;
using qx::apps::test::Lines;
using qx::apps::test::Records;
using qx::apps::test::u16;
using qx::apps::test::u8;
using qx::apps::test::WriteRaw;

// A change record as stored, without status and CR LF: the 28 fields in record order.
struct Change {
  std::string oprname, sysday, idouday, syokuban, simei;
  std::string butenc_a, butenn_a, sikakuc_a, sikakun_a, syokuc_a, syokun_a, yakuc_a, yakun_a;
  std::string idouc_b, idoun_b;
  std::string butenc_b, butenn_b, sikakuc_b, sikakun_b, syokuc_b, syokun_b, yakuc_b, yakun_b;
  std::string syokunou, honnin, yakufu, mongon_a, mongon_b;
};

// The record's text, status first: left-aligned fields padded to their width in bytes, the
// amounts right-aligned.
inline std::string ChangeLine(const Change& c, bool deleted = false) {
  const auto left = [](const std::string& s, size_t w) {
    const size_t bytes = qx::text::to_cp932(u16(s)).value().size();
    return s + std::string(w > bytes ? w - bytes : 0, ' ');
  };
  const auto right = [](const std::string& s, size_t w) {
    return std::string(w > s.size() ? w - s.size() : 0, ' ') + s;
  };
  return std::string(deleted ? "0" : "1") + left(c.oprname, 16) + left(c.sysday, 10) +
         left(c.idouday, 10) + left(c.syokuban, 7) + left(c.simei, 16) + left(c.butenc_a, 3) +
         left(c.butenn_a, 6) + left(c.sikakuc_a, 2) + left(c.sikakun_a, 8) + left(c.syokuc_a, 2) +
         left(c.syokun_a, 4) + left(c.yakuc_a, 3) + left(c.yakun_a, 6) + left(c.idouc_b, 2) +
         left(c.idoun_b, 4) + left(c.butenc_b, 3) + left(c.butenn_b, 6) + left(c.sikakuc_b, 2) +
         left(c.sikakun_b, 8) + left(c.syokuc_b, 2) + left(c.syokun_b, 4) + left(c.yakuc_b, 3) +
         left(c.yakun_b, 6) + right(c.syokunou, 7) + right(c.honnin, 7) + right(c.yakufu, 7) +
         left(c.mongon_a, 40) + left(c.mongon_b, 40);
}

// Two changes that fit the code files below: a promotion within 本店 and a move to 岡山.
inline const Change kPromotion{
    "佐藤", "2026/04/01", "2026/04/01", "0012345", "山田　太郎", "001",          "本店",
    "10",   "主事",       "10",         "総合",    "100",        "主任",         "01",
    "昇格", "001",        "本店",       "20",      "参事",       "20",           "専門",
    "300",  "課長",       "250000",     "200000",  "150000",     "課長を命ずる", "以上"};
inline const Change kTransfer{"佐藤",    "2026/10/01", "2026/10/01",
                              "1234567", "鈴木　花子", "002",
                              "大津",    "20",         "参事",
                              "20",      "専門",       "300",
                              "課長",    "02",         "転勤",
                              "101",     "岡山",       "20",
                              "参事",    "20",         "専門",
                              "300",     "課長",       "220000",
                              "180000",  "120000",     "岡山支店勤務を命ずる",
                              "以上"};

class DervaltOnFiles : public ::testing::Test {
 protected:
  explicit DervaltOnFiles(std::string_view temp_name = "dervalt-files") : temp(temp_name) {
    rt::QX_SetMessageModule({});
    qx::basic::SetClockForTest(*qx::basic::make_date(2026, 12, 14, 10, 0, 0));
    WriteRaw(folder / "Buten.Fil",
             {"1001本店  ", "1002大津  ", "1101岡山  ", "1200徳島  ", "0205新宿  "});
    WriteRaw(folder / "Sikaku.Fil",
             {"105見習    ", "110主事    ", "120参事    ", "130副参事  ", "145理事    "});
    WriteRaw(folder / "Syoku.Fil", {"110総合", "119一般", "120専門", "130管理", "145役員"});
    WriteRaw(folder / "Yaku.Fil", {"1100主任  ", "1300課長  ", "1400部長  ", "1650役員  "});
  }
  ~DervaltOnFiles() override {
    dervalt.reset();
    qx::basic::SetClockForTest(std::nullopt);
    rt::QX_SetMessageModule({});
  }

  void WriteChanges(const std::vector<Change>& changes, const std::vector<bool>& deleted = {}) {
    Lines lines;
    for (size_t i = 0; i < changes.size(); ++i)
      lines.push_back(ChangeLine(changes[i], i < deleted.size() && deleted[i]));
    WriteRaw(folder / "Dervalt.Fil", lines);
  }
  Lines ChangeRecords() { return Records(folder / "Dervalt.Fil", PersonnelRecord::kLength); }

  // Starts the program: the window loads and the first timer tick opens the files.
  void Start() {
    dervalt = std::make_unique<Dervalt>(session, folder);
    driver.run([&] { dervalt->Show(); });
    driver.tick(5);
  }

  qx::screen::Screen& s() { return *dervalt->screen; }
  rt::ScreenBlock& pp() { return dervalt->screen->pp; }
  fm::Form& form() { return dervalt->form; }
  fm::TextBox& box(std::u16string_view name) { return form().get<fm::TextBox>(name); }
  std::string text(std::u16string_view name) { return u8(qx::text::Trim(box(name).Text())); }
  std::string message() { return u8(qx::text::Trim(box(u"TX_Message").Text())); }
  std::string mode_box() { return u8(box(u"TX_Mode").Text()); }
  std::string focus_name() {
    fm::Control* c = driver.focus();
    return c ? u8(c->Name()) : "";
  }
  fm::MenuItem& menu(std::u16string_view name) { return form().get<fm::MenuItem>(name); }
  // Types into the focused box and ends the entry with Enter.
  void Enter(std::u16string_view typed) {
    driver.type(typed);
    driver.key(fm::VK_RETURN);
  }
  // Selects the focused box's whole text, so that typing replaces it.
  void SelectAll() {
    fm::Control* c = driver.focus();
    ASSERT_TRUE(c && c->kind() == fm::Kind::TextBox);
    auto* t = static_cast<fm::TextBox*>(c);
    t->SelStart(0);
    t->SelLength(static_cast<int>(t->Text().size()));
  }
  Lines Prompts() const { return qx::testing::Prompts(driver); }

  qx::testing::TempFolder temp;
  std::filesystem::path folder = temp.path();
  qx::winapi::ModelApi model;
  qx::winapi::RecordingApi api{&model};
  qx::winapi::ScopedApi scoped{api};
  fm::Session session;
  qx::testing::Driver driver{session};
  std::unique_ptr<Dervalt> dervalt;
};

}  // namespace qx::personnel::test
