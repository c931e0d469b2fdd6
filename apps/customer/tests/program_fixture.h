// Walnu with its own hooks and rules on a fixture customer file in a fresh folder, driven headless
// as a clerk would drive it, the clock at 2026-12-14 10:00. Each test writes the customers it
// starts from.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/tests/record_bytes.h"
#include "apps/customer/data_files.h"
#include "apps/customer/form.h"
#include "apps/customer/walnu.h"
#include "platform/basic/date.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/prompts.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/runtime.h"
#include "screen/screen.h"

namespace qx::customer::test {

namespace fm = qx::forms;
namespace rt = qx::runtime;
using qx::apps::test::Lines;
using qx::apps::test::Pad;
using qx::apps::test::Records;
using qx::apps::test::u16;
using qx::apps::test::u8;
using qx::apps::test::WriteRaw;

// A customer as the screen shows it, in the screen's item order.
struct Customer {
  std::string code, name, reading, postal, address1, address2, tantou, tel, fax;
};

// The record's text, status first, in the file's field order, without CR LF.
inline std::string Stored(const Customer& c, bool deleted = false) {
  return std::string(deleted ? "0" : "1") + Pad(c.code, 4) + Pad(c.name, 32) + Pad(c.reading, 24) +
         Pad(c.tel, 13) + Pad(c.fax, 13) + Pad(c.tantou, 20) + Pad(c.postal, 8) +
         Pad(c.address1, 32) + Pad(c.address2, 16);
}

inline const Customer kAoki{"0100", "青木商事", "ｱｵｷｼｮｳｼﾞ",     "100-0001", "東京都千代田区",
                            "",     "青木",     "03-1111-2222", ""};
inline const Customer kKato{"0200",     "加藤物産", "ｶﾄｳﾌﾞｯｻﾝ",     "530-0001",    "大阪市北区",
                            "梅田ビル", "加藤",     "06-3333-4444", "06-3333-4445"};
inline const Customer kSato{"0300", "佐藤電機", "ｻﾄｳﾃﾞﾝｷ",      "460-0001", "名古屋市中区",
                            "",     "佐藤",     "052-555-6666", ""};

class WalnuOnFiles : public ::testing::Test {
 protected:
  WalnuOnFiles() : temp("walnu-files") {
    rt::QX_SetMessageModule({});
    qx::basic::SetClockForTest(*qx::basic::make_date(2026, 12, 14, 10, 0, 0));
  }
  ~WalnuOnFiles() override {
    walnu.reset();
    qx::basic::SetClockForTest(std::nullopt);
    rt::QX_SetMessageModule({});
  }

  void WriteCustomers(const std::vector<Customer>& customers,
                      const std::vector<bool>& deleted = {}) {
    Lines lines;
    for (size_t i = 0; i < customers.size(); ++i)
      lines.push_back(Stored(customers[i], i < deleted.size() && deleted[i]));
    WriteRaw(folder / "WalnuCd.Fil", lines);
  }
  Lines CustomerRecords() { return Records(folder / "WalnuCd.Fil", CustomerRecord::kLength); }

  // Starts the program: the window loads and the first timer tick opens the file and starts in
  // append mode.
  void Start() {
    walnu = std::make_unique<Walnu>(session, folder);
    driver.run([&] { walnu->Show(); });
    driver.tick(5);
  }

  qx::screen::Screen& s() { return *walnu->screen; }
  rt::ScreenBlock& pp() { return walnu->screen->pp; }
  fm::Form& form() { return walnu->form; }
  fm::TextBox& box(std::u16string_view name) { return form().get<fm::TextBox>(name); }
  std::string text(std::u16string_view name) { return u8(qx::text::Trim(box(name).Text())); }
  std::string raw(std::u16string_view name) { return u8(box(name).Text()); }
  std::string message() { return u8(qx::text::Trim(box(u"TX_Message").Text())); }
  std::string mode_box() { return u8(box(u"TX_Mode").Text()); }
  std::string label() { return u8(form().get<fm::Label>(u"PageIndi").Caption()); }
  std::string focus_name() {
    fm::Control* c = driver.focus();
    return c ? u8(c->Name()) : "";
  }
  fm::MenuItem& menu(std::u16string_view name) { return form().get<fm::MenuItem>(name); }
  // Replaces the focused box's text with `typed`; ends the entry with Enter unless the last
  // character filled the box and moved the cursor on.
  void EnterHere(std::u16string_view typed) {
    fm::Control* c = driver.focus();
    ASSERT_TRUE(c && c->kind() == fm::Kind::TextBox) << focus_name();
    auto* t = static_cast<fm::TextBox*>(c);
    t->SelStart(0);
    t->SelLength(static_cast<int>(t->Text().size()));
    driver.type(typed);
    if (driver.focus() == c) driver.key(fm::VK_RETURN);
  }
  // Chooses the customer of `code` from the list (F2).
  void Choose(std::u16string_view code) {
    driver.in_modal([this, code](qx::testing::Driver& d) {
      auto& list = walnu->List().list();
      for (int i = 0; i < list.ListCount(); ++i)
        if (qx::text::RTrim(list.List(i)).ends_with(code)) {
          d.dbl_pick(list, i);
          return;
        }
      d.key(fm::VK_ESCAPE);
    });
    driver.key(fm::VK_F2);
  }
  Lines Prompts() const { return qx::testing::Prompts(driver); }

  qx::testing::TempFolder temp;
  std::filesystem::path folder = temp.path();
  qx::winapi::ModelApi model;
  qx::winapi::RecordingApi api{&model};
  qx::winapi::ScopedApi scoped{api};
  fm::Session session;
  qx::testing::Driver driver{session};
  std::unique_ptr<Walnu> walnu;
};

}  // namespace qx::customer::test
