// The personnel screen as the library runs it, over hook doubles that keep records in memory:
// the load, the select start and a record shown in update mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/personnel/dervalt.h"
#include "apps/personnel/form.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/controls.h"
#include "runtime/runtime.h"
#include "screen/screen.h"

namespace qx::personnel::test {
namespace {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using rt::ItemValue;
std::string u8(std::u16string_view s) { return qx::text::to_utf8(s); }

class DervaltTest : public ::testing::Test {
 protected:
  DervaltTest() { rt::QX_SetMessageModule({}); }
  ~DervaltTest() override {
    dervalt.reset();
    rt::QX_SetMessageModule({});
  }

  // The program with doubles: OPEN hooks that note their order, CURRENT showing `records`.
  void Start() {
    dervalt = std::make_unique<Dervalt>(session, temp.path());
    sc::Hooks& h = dervalt->hooks;
    h.on(sc::FormEvent::Open, [this](sc::FormCall&) {
      calls.push_back("Dervalt_Open");
      return ItemValue();
    });
    for (const char16_t* code : {u"HD_ButencA", u"HD_SikakucA", u"HD_SyokucA", u"HD_YakucA",
                                 u"HD_ButencB", u"HD_SikakucB", u"HD_SyokucB", u"HD_YakucB"})
      h.on(code, sc::ItemEvent::Open, [this, code](sc::ItemCall&) {
        calls.push_back(u8(code) + "_Open");
        return ItemValue();
      });
    h.on(sc::FormEvent::Current, [this](sc::FormCall& c) {
      calls.push_back("Current");
      if (records.empty()) return ItemValue(std::int16_t{0});
      sc::Set_(c.screen, u"HD_Syokuban", records[0]);
      sc::Set_(c.screen, u"HD_Simei", u"山田　太郎");
      return ItemValue(std::int16_t{1});
    });
    driver.run([&] { dervalt->Show(); });
    driver.tick(5);
  }

  rt::ScreenBlock& pp() { return dervalt->screen->pp; }
  fm::Form& form() { return dervalt->form; }
  std::string text(std::u16string_view name) {
    return u8(qx::text::Trim(form().get<fm::TextBox>(name).Text()));
  }

  std::vector<std::string> calls;
  std::vector<std::u16string> records;
  qx::testing::TempFolder temp{"dervalt"};
  qx::winapi::ModelApi model;
  qx::winapi::RecordingApi api{&model};
  qx::winapi::ScopedApi scoped{api};
  fm::Session session;
  qx::testing::Driver driver{session};
  std::unique_ptr<Dervalt> dervalt;
};

TEST_F(DervaltTest, LoadsTwentyEightHeadItemsAndShowsTheFirstRecordInUpdateMode) {
  records = {u"1234567"};
  Start();
  EXPECT_TRUE(pp().Ready);
  EXPECT_EQ(pp().CtlCount, 28);
  EXPECT_EQ(pp().HeadCtls, 28);
  EXPECT_EQ(pp().RowCtls1, 0);
  for (int i = 0; i < 28; ++i) {
    fm::Control* c = form().control(kHeadControls[static_cast<size_t>(i)]);
    EXPECT_EQ(c->TabIndex(), i);
    EXPECT_EQ(rt::ControlAt(pp(), i), c);
  }
  EXPECT_EQ(form().get<fm::TextBox>(u"TX_CursorRest").TabIndex(), 28);
  EXPECT_EQ(form().control(u"VS_Scrl"), nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "Dervalt_Open", "HD_ButencA_Open", "HD_SikakucA_Open", "HD_SyokucA_Open",
                       "HD_YakucA_Open", "HD_ButencB_Open", "HD_SikakucB_Open", "HD_SyokucB_Open",
                       "HD_YakucB_Open", "Current"}));
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_EQ(text(u"TX_Mode"), "更新");
  EXPECT_EQ(text(u"HD_Syokuban"), "1234567");
  EXPECT_TRUE(driver.boxes().empty());
}

TEST_F(DervaltTest, WithoutARecordItSaysSoOnceAndStaysInUpdateModeWithEmptyItems) {
  driver.answer_box(fm::vbOK);
  Start();
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(u8(driver.boxes()[0].box.prompt), "データが存在しません。");
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  for (auto name : kHeadControls) EXPECT_EQ(text(name), "") << u8(name);
}

// Every item's record text: the field's width, right-aligned amounts of 7 digits, Null as blanks,
// the dates in the record's form.
struct FieldCase {
  const char16_t* item;
  const char16_t* set;  // "" makes the item Null
  const char* field;
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << u8(c.item); }

class RecordText : public DervaltTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(RecordText, FillsItsFieldOfFixedWidth) {
  const FieldCase& c = GetParam();
  records = {u"1234567"};
  Start();
  sc::Set_(*dervalt->screen, c.item, c.set);
  std::u16string field(qx::text::from_utf8(c.field).size(), u'*');
  sc::GetText_(*dervalt->screen, c.item, field);
  EXPECT_EQ(u8(field), c.field);
}

INSTANTIATE_TEST_SUITE_P(
    AllItems, RecordText,
    ::testing::Values(
        FieldCase{u"HD_Oprname", u"佐藤", "佐藤            "},
        FieldCase{u"HD_Sysday", u"2026/12/14", "2026/12/14"},
        FieldCase{u"HD_Idouday", u"", "          "},
        FieldCase{u"HD_Syokuban", u"1234567", "1234567"},
        FieldCase{u"HD_Simei", u"山田　太郎", "山田　太郎      "},
        FieldCase{u"HD_ButencA", u"101", "101"}, FieldCase{u"HD_ButennA", u"本店", "本店  "},
        FieldCase{u"HD_SikakucA", u"12", "12"}, FieldCase{u"HD_SikakunA", u"主事", "主事    "},
        FieldCase{u"HD_SyokucA", u"3", "3 "}, FieldCase{u"HD_SyokunA", u"総合", "総合"},
        FieldCase{u"HD_YakucA", u"20", "20 "}, FieldCase{u"HD_YakunA", u"課長", "課長  "},
        FieldCase{u"HD_IdoucB", u"01", "01"}, FieldCase{u"HD_IdounB", u"昇格", "昇格"},
        FieldCase{u"HD_ButencB", u"205", "205"}, FieldCase{u"HD_ButennB", u"", "      "},
        FieldCase{u"HD_SikakucB", u"13", "13"}, FieldCase{u"HD_SikakunB", u"参事", "参事    "},
        FieldCase{u"HD_SyokucB", u"4", "4 "}, FieldCase{u"HD_SyokunB", u"専門", "専門"},
        FieldCase{u"HD_YakucB", u"30", "30 "}, FieldCase{u"HD_YakunB", u"部長", "部長  "},
        FieldCase{u"HD_Syokunou", u"250000", " 250000"},
        FieldCase{u"HD_Honnin", u"1234567", "1234567"},
        FieldCase{u"HD_Yakufu", u"", "       "},
        FieldCase{u"HD_MongonA", u"営業部長を命ずる", "営業部長を命ずる                        "},
        FieldCase{u"HD_MongonB", u"", "                                        "}),
    [](const auto& info) { return u8(info.param.item).substr(3); });

}  // namespace
}  // namespace qx::personnel::test
