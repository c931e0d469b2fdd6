// Mefra with its own hooks and rules on fixture files in a fresh folder, driven headless as a
// clerk would drive it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/common/record_file.h"
#include "apps/order-entry/data_files.h"
#include "apps/order-entry/mefra.h"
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

namespace qx::order_entry::test {

namespace fm = qx::forms;
namespace rt = qx::runtime;
inline std::u16string u16(std::string_view s) { return qx::text::from_utf8(s); }
inline std::string u8(std::u16string_view s) { return qx::text::to_utf8(s); }

using Lines = std::vector<std::string>;
// One record's fields in the order of the shape given, without status and CR LF.
using Fields = std::vector<std::u16string>;

// Writes records into a file of the layout, status "1" unless the record is listed as deleted.
inline void WriteFile(const std::filesystem::path& path, qx::apps::RecordLayout layout,
                      const std::vector<Field>& shape, const std::vector<Fields>& records,
                      const std::vector<bool>& deleted = {}) {
  qx::apps::RecordFile f(layout);
  ASSERT_NE(f.OpenFile(qx::text::from_utf8(path.string())), qx::apps::rfFailed);
  for (size_t i = 0; i < records.size(); ++i) {
    for (size_t j = 0; j < shape.size(); ++j)
      f.set_field(shape[j].offset, shape[j].width, records[i][j], shape[j].right_aligned);
    ASSERT_EQ(f.AppendRec(), qx::apps::rfDone);
    if (i < deleted.size() && deleted[i]) {
      ASSERT_EQ(f.DeleteRec(), qx::apps::rfDone);
    }
  }
  f.CloseFile();
}

// The bytes of a file of these records (text without CR LF, status first).
inline std::string FileBytes(const Lines& records) {
  std::string out;
  for (const auto& r : records) out += qx::text::to_cp932(qx::text::from_utf8(r)).value() + "\r\n";
  return out;
}

// Writes records given as their text without CR LF (status first).
inline void WriteRaw(const std::filesystem::path& path, const Lines& records) {
  std::ofstream(path, std::ios::binary) << FileBytes(records);
}

// The file's records, CP932 decoded, one a line without their CR LF.
inline Lines Records(const std::filesystem::path& path, int length) {
  const std::string bytes = qx::testing::ReadBytes(path);
  Lines out;
  const size_t n = static_cast<size_t>(length);
  for (size_t at = 0; at + n <= bytes.size(); at += n)
    out.push_back(u8(qx::text::from_cp932(bytes.substr(at, n - 2))));
  return out;
}

// A slip record as stored: number, line, date, orderer, product, price, quantity, amount, remark.
inline std::string SlipLine(std::string_view status, std::string_view number, int line,
                            std::string_view date, std::string_view orderer,
                            std::string_view product, long price, long quantity, long long amount,
                            std::string_view remark = "") {
  const auto left = [](std::string_view s, size_t w) {
    std::string t(s);
    return t + std::string(w > t.size() ? w - t.size() : 0, ' ');
  };
  const auto right = [](long long n, size_t w) {
    const std::string t = std::to_string(n);
    return std::string(w > t.size() ? w - t.size() : 0, ' ') + t;
  };
  return std::string(status) + left(number, 6) + right(line, 3) + left(date, 10) +
         left(orderer, 6) + left(product, 8) + right(price, 6) + right(quantity, 4) +
         right(amount, 10) + left(remark, 50);  // ASCII remarks only
}

class SlipTest : public ::testing::Test {
 protected:
  SlipTest() {
    rt::QX_SetMessageModule({});
    qx::basic::SetClockForTest(*qx::basic::make_date(2026, 12, 14, 10, 0, 0));
    using O = OrdererRecord;
    WriteFile(folder / "HatmtCd.Fil", O::kLayout, {O::kCode, O::kName, O::kMark},
              {{u"tk-001", u"株式会社山田商事", u"A"},
               {u"tk-002", u"佐藤文具店", u"B"},
               {u"NG-001", u"名古屋ビジネス販売", u"A"}});
    using P = ProductRecord;
    WriteFile(folder / "SyohnCd.Fil", P::kLayout, {P::kCode, P::kName, P::kUnitPrice},
              {{u"BP-00001", u"ボールペン　黒", u"120"},
               {u"NB-00001", u"大学ノート　Ａ罫", u"150"},
               {u"PA-00001", u"コピー用紙Ａ４ 500枚", u"450"},
               {u"ST-00001", u"ホッチキス", u"980"}});
  }
  ~SlipTest() override {
    mefra.reset();
    rt::StatusColors.Back[1] = saved_back1;
    qx::basic::SetClockForTest(std::nullopt);
    rt::QX_SetMessageModule({});
  }

  // Starts the program: the window loads and the first timer tick opens the files.
  void Start() {
    mefra = std::make_unique<Mefra>(session, folder);
    driver.run([&] { mefra->Show(); });
    driver.tick(1);
  }

  qx::screen::Screen& s() { return *mefra->screen; }
  rt::ScreenBlock& pp() { return mefra->screen->pp; }
  fm::Form& form() { return mefra->form; }
  // The control of an item: head/tail by name, a line column in shown row `row`.
  fm::TextBox& box(std::u16string_view name, int row = -1) {
    return row < 0 ? form().get<fm::TextBox>(name) : form().get<fm::TextBox>(name, row);
  }
  std::string text(std::u16string_view name, int row = -1) {
    return u8(qx::text::Trim(box(name, row).Text()));
  }
  std::string message() {
    return u8(qx::text::Trim(form().get<fm::Label>(u"TX_Message").Caption()));
  }
  fm::Color message_colour() { return form().get<fm::Label>(u"TX_Message").ForeColor(); }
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
  fm::CommandButton& button(std::u16string_view name) {
    return form().get<fm::CommandButton>(name);
  }
  Lines SlipRecords() { return Records(folder / "MefraCd.Fil", OrderSlipRecord::kLength); }
  Lines Prompts() const { return qx::testing::Prompts(driver); }

  qx::testing::TempFolder temp{"mefra-slips"};
  std::filesystem::path folder = temp.path();
  fm::Color saved_back1 = rt::StatusColors.Back[1];
  qx::winapi::ModelApi model;
  qx::winapi::RecordingApi api{&model};
  qx::winapi::ScopedApi scoped{api};
  fm::Session session;
  qx::testing::Driver driver{session};
  std::unique_ptr<Mefra> mefra;
};

}  // namespace qx::order_entry::test
