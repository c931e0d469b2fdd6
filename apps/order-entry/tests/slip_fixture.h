// Mefra with its own hooks and rules on fixture files in a fresh folder, driven headless as a
// clerk would drive it. `SlipTest` starts from the masters alone, each test writing its slips;
// `RulesTest` from smaller masters and two stored slips.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/common/record_file.h"
#include "apps/common/tests/record_bytes.h"
#include "apps/order-entry/data_files.h"
#include "apps/order-entry/mefra.h"
#include "platform/basic/date.h"
#include "platform/basic/variant.h"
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
using qx::apps::test::FileBytes;
using qx::apps::test::Lines;
using qx::apps::test::Pad;
using qx::apps::test::Records;
using qx::apps::test::u16;
using qx::apps::test::u8;
using qx::apps::test::WriteRaw;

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

using S = OrderSlipRecord;
inline const std::vector<Field> kSlipShape = {S::kSlipNumber,  S::kLineNumber,  S::kOrderDate,
                                              S::kOrdererCode, S::kProductCode, S::kUnitPrice,
                                              S::kQuantity,    S::kAmount,      S::kRemark};

// The program in a fresh folder named after `temp_name`, the clock at 2026-12-14 10:00; the data
// files are the deriving fixture's.
class MefraOnFiles : public ::testing::Test {
 protected:
  explicit MefraOnFiles(std::string_view temp_name) : temp(temp_name) {
    rt::QX_SetMessageModule({});
    qx::basic::SetClockForTest(*qx::basic::make_date(2026, 12, 14, 10, 0, 0));
  }
  ~MefraOnFiles() override {
    mefra.reset();
    // The stripes the program sets must not reach the next test.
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
  std::string label(std::u16string_view name) {
    return u8(qx::text::Trim(form().get<fm::Label>(name).Caption()));
  }
  std::string message() { return label(u"TX_Message"); }
  fm::Color message_colour() { return form().get<fm::Label>(u"TX_Message").ForeColor(); }
  // An item's value as a number; -1 for Null.
  double number(std::u16string_view item, int line = -1) {
    const qx::runtime::ItemValue v = qx::screen::ItemOf(s(), item, line).Value;
    return v.is_null() || v.is_empty() ? -1 : qx::basic::CDbl(v);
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
  // Today's date kept, then the orderer (a full code ends its entry): the cursor is on line 0's
  // product code.
  void TypeHead(std::u16string_view orderer = u"tk-001") {
    Enter(u"");
    driver.type(orderer);
  }
  // Selects the focused box's whole text, as a drag over it does, so that typing replaces it.
  void SelectAll() {
    fm::Control* c = driver.focus();
    ASSERT_TRUE(c && c->kind() == fm::Kind::TextBox);
    auto* t = static_cast<fm::TextBox*>(c);
    t->SelStart(0);
    t->SelLength(static_cast<int>(t->Text().size()));
  }
  fm::MenuItem& menu(std::u16string_view name) { return form().get<fm::MenuItem>(name); }
  fm::CommandButton& button(std::u16string_view name) {
    return form().get<fm::CommandButton>(name);
  }
  Lines SlipRecords() { return Records(folder / "MefraCd.Fil", OrderSlipRecord::kLength); }
  std::string SlipBytes() { return qx::testing::ReadBytes(folder / "MefraCd.Fil"); }
  Lines Prompts() const { return qx::testing::Prompts(driver); }

  qx::testing::TempFolder temp;
  std::filesystem::path folder = temp.path();
  fm::Color saved_back1 = rt::StatusColors.Back[1];
  qx::winapi::ModelApi model;
  qx::winapi::RecordingApi api{&model};
  qx::winapi::ScopedApi scoped{api};
  fm::Session session;
  qx::testing::Driver driver{session};
  std::unique_ptr<Mefra> mefra;
};

// The masters alone: each test writes the slips it starts from.
class SlipTest : public MefraOnFiles {
 protected:
  SlipTest() : MefraOnFiles("mefra-slips") {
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
};

// Slip 41 of two lines, then slip 42 of one line, deleted: the next slip is 43.
inline const std::vector<Fields> kStoredSlips = {
    {u"41", u"1", u"2026/12/01", u"tk-001", u"BP-00001", u"120", u"10", u"1200", u""},
    {u"41", u"2", u"2026/12/01", u"tk-001", u"MP-00001", u"350", u"2", u"700", u""},
    {u"42", u"1", u"2026/12/02", u"NG-001", u"BP-00001", u"120", u"1", u"120", u""},
};

// Two orderers, two products and the stored slips above.
class RulesTest : public MefraOnFiles {
 protected:
  RulesTest() : MefraOnFiles("mefra-rules") {
    using O = OrdererRecord;
    // One orderer's code is stored in capitals; the clerk types codes in lower case.
    WriteFile(folder / "HatmtCd.Fil", O::kLayout, {O::kCode, O::kName, O::kMark},
              {{u"tk-001", u"株式会社山田商事", u"A"}, {u"NG-001", u"名古屋ビジネス販売", u"B"}});
    using P = ProductRecord;
    WriteFile(
        folder / "SyohnCd.Fil", P::kLayout, {P::kCode, P::kName, P::kUnitPrice},
        {{u"BP-00001", u"ボールペン　黒", u"120"}, {u"MP-00001", u"シャープペンシル", u"350"}});
    WriteFile(folder / "MefraCd.Fil", S::kLayout, kSlipShape, kStoredSlips, {false, false, true});
  }
};

}  // namespace qx::order_entry::test
