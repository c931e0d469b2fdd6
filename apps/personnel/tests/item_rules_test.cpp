// The items' rules as the clerk meets them on the program's own files: the codes checked against
// their code files, the after code's empty entries, the change colour, the names and the pay
// bounds.
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>

#include "apps/personnel/form.h"
#include "platform/basic/variant.h"
#include "apps/personnel/tests/program_fixture.h"

namespace qx::personnel::test {
namespace {

constexpr fm::Color kWhite = 0xFFFFFF;
constexpr fm::Color kChanged = 0xFFFF00;

// The fixture's code files with a second code in the range of the transfer's qualification (so
// that a change within it passes the relation rule) and a branch without a name.
class ItemRules : public DervaltOnFiles {
 protected:
  ItemRules() {
    WriteRaw(folder / "Buten.Fil",
             {"1001本店  ", "1002大津  ", "1101岡山  ", "1200徳島  ", "0205新宿  ", "1300      "});
    WriteRaw(folder / "Sikaku.Fil",
             {"105見習    ", "110主事    ", "120参事    ", "125主査    ", "130副参事  "});
    WriteRaw(folder / "Syoku.Fil", {"110総合", "120専門", "125技能", "130管理"});
    WriteRaw(folder / "Yaku.Fil", {"1100主任  ", "1300課長  ", "1350係長  ", "1400部長  "});
  }

  // Starts on one change, shown in update mode.
  void StartOn(const Change& change) {
    WriteChanges({change});
    Start();
    ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  }
  // An empty screen in append mode, the cursor on the operator's name.
  void StartAppending() {
    StartOn(kTransfer);
    driver.menu(menu(u"MN_AppendC"));
    ASSERT_EQ(pp().OperationMode, rt::kAppend);
  }

  rt::ItemDef& item(std::u16string_view name) {
    for (size_t i = 0; i < kHeadControls.size(); ++i)
      if (kHeadControls[i] == name) return s().items.at(i);
    throw std::out_of_range(u8(name));
  }
  fm::Color back(std::u16string_view name) { return box(name).BackColor(); }
  // Clicks into the box and replaces its text; ends the entry with Enter unless the last
  // character filled the box and had it checked already (the cursor moved on, or a box said no).
  void EnterIn(std::u16string_view name, std::u16string_view typed) {
    driver.click(box(name));
    SelectAll();
    const size_t boxes = driver.boxes().size();
    if (typed.empty())
      driver.key(fm::VK_DELETE);
    else
      driver.type(typed);
    if (driver.focus() == &box(name) && driver.boxes().size() == boxes) driver.key(fm::VK_RETURN);
  }
  // Enter on the box as it is.
  void EnterAsIs(std::u16string_view name) {
    driver.click(box(name));
    driver.key(fm::VK_RETURN);
  }
};

// A code group on the transfer (大津 → 岡山, qualification 20, grade 20, post 300 kept), with a
// further code of the file and the group's answer for a code it lacks.
struct GroupCase {
  const char* group;
  const char16_t *code_a, *name_a, *code_b, *name_b;
  const char16_t* before;  // the transfer's before code
  const char* before_name;
  const char16_t* other;  // another code of the file, in the relation's range
  const char* other_name;
  int not_found;
  const char* message;
};
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.group; }

const GroupCase kGroupCases[] = {
    {"Branch", u"HD_ButencA", u"HD_ButennA", u"HD_ButencB", u"HD_ButennB", u"002", "大津", u"200",
     "徳島", 110, "部店コードが正しくありません。"},
    {"Qualification", u"HD_SikakucA", u"HD_SikakunA", u"HD_SikakucB", u"HD_SikakunB", u"20", "参事",
     u"25", "主査", 120, "資格コードが正しくありません。"},
    {"Grade", u"HD_SyokucA", u"HD_SyokunA", u"HD_SyokucB", u"HD_SyokunB", u"20", "専門", u"25",
     "技能", 130, "職級職種コードが正しくありません。"},
    {"Post", u"HD_YakucA", u"HD_YakunA", u"HD_YakucB", u"HD_YakunB", u"300", "課長", u"350", "係長",
     140, "役職コードが正しくありません。"},
};

class CodeGroupRules : public ItemRules, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(CodeGroupRules, TheFirstEmptyAfterCodeStaysEmptyAndTheSecondTakesTheBeforeCode) {
  const GroupCase& g = GetParam();
  StartOn(kTransfer);
  EnterIn(g.code_b, u"");
  EXPECT_EQ(text(g.code_b), "");
  EXPECT_EQ(text(g.name_b), "");
  EXPECT_NE(focus_name(), u8(g.code_b));

  EnterAsIs(g.code_b);
  EXPECT_EQ(text(g.code_b), u8(g.before));
  EXPECT_EQ(text(g.name_b), g.before_name);
  EXPECT_EQ(item(g.code_b).Status, 6);
  EXPECT_NE(focus_name(), u8(g.code_b));
  EXPECT_EQ(back(g.code_b), kWhite);
  EXPECT_EQ(back(g.name_b), kWhite);
  EXPECT_TRUE(driver.boxes().empty());
}

TEST_P(CodeGroupRules, WithoutABeforeCodeTheSecondEmptyAfterCodeIsNotFound) {
  const GroupCase& g = GetParam();
  StartAppending();
  EnterIn(g.code_b, u"");
  EXPECT_NE(focus_name(), u8(g.code_b));

  driver.answer_box(fm::vbOK);
  EnterAsIs(g.code_b);
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(u8(driver.boxes()[0].box.prompt), g.message);
  EXPECT_EQ(qx::screen::HookInt(s().LastCheck), g.not_found);
  EXPECT_EQ(item(g.code_b).Status, 2);
  EXPECT_EQ(focus_name(), u8(g.code_b));
}

TEST_P(CodeGroupRules, ABeforeCodeShowsItsNameOnceAccepted) {
  const GroupCase& g = GetParam();
  StartAppending();
  EnterIn(g.code_a, g.other);
  EXPECT_EQ(text(g.name_a), g.other_name);
  EXPECT_NE(focus_name(), u8(g.code_a));

  driver.answer_box(fm::vbOK);
  EnterIn(g.code_a, u"99");
  EXPECT_EQ(qx::screen::HookInt(s().LastCheck), g.not_found);
  EXPECT_EQ(focus_name(), u8(g.code_a));
}

TEST_P(CodeGroupRules, AnAfterCodeOtherThanTheBeforeCodeIsColouredWithItsNameUntilSetBack) {
  const GroupCase& g = GetParam();
  StartOn(kTransfer);
  EnterIn(g.code_b, g.other);
  EXPECT_EQ(text(g.name_b), g.other_name);
  EXPECT_EQ(back(g.code_b), kChanged);
  EXPECT_EQ(back(g.name_b), kChanged);

  EnterIn(g.code_b, g.before);
  EXPECT_EQ(text(g.name_b), g.before_name);
  EXPECT_EQ(back(g.code_b), kWhite);
  EXPECT_EQ(back(g.name_b), kWhite);
  EXPECT_TRUE(driver.boxes().empty());
}

// A wrong code and the Enter that ends it are one box, on either side: whether the character that
// fills the box had it checked already or Enter alone checks it. Enter again on the entry the box
// refused says nothing new; the cursor stays on the code, and a right code is then taken.
TEST_P(CodeGroupRules, AWrongCodeAndTheEnterAfterItAreOneBox) {
  const GroupCase& g = GetParam();
  StartAppending();
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  const std::u16string filling(std::u16string_view(g.before).size(), u'9');
  for (const char16_t* code : {g.code_a, g.code_b})
    for (const std::u16string& typed : {filling, std::u16string(u"9")}) {
      SCOPED_TRACE(u8(code) + " " + u8(typed));
      const size_t before = driver.boxes().size();
      driver.click(box(code));
      SelectAll();
      driver.type(typed);
      driver.key(fm::VK_RETURN);
      driver.key(fm::VK_RETURN);
      Lines seen;
      for (size_t i = before; i < driver.boxes().size(); ++i)
        seen.push_back(u8(driver.boxes()[i].box.prompt));
      EXPECT_EQ(seen, Lines{g.message});
      EXPECT_EQ(focus_name(), u8(code));
    }
  const size_t before = driver.boxes().size();
  EnterIn(g.code_b, g.other);
  EXPECT_EQ(text(g.name_b), g.other_name);
  EXPECT_NE(focus_name(), u8(g.code_b));
  EXPECT_EQ(driver.boxes().size(), before);
}

INSTANTIATE_TEST_SUITE_P(Codes, CodeGroupRules, ::testing::ValuesIn(kGroupCases),
                         [](const auto& info) { return std::string(info.param.group); });

TEST_F(ItemRules, ALoadedChangeShowsItsChangedBranchColouredAndTheOthersWhite) {
  StartOn(kTransfer);
  EXPECT_EQ(back(u"HD_ButennB"), kChanged);
  for (auto name : {u"HD_SikakucB", u"HD_SikakunB", u"HD_YakucB", u"HD_YakunB"})
    EXPECT_EQ(back(name), kWhite) << u8(name);
  // Each clear of the screen starts white again.
  driver.menu(menu(u"MN_AppendC"));
  EXPECT_EQ(back(u"HD_ButencB"), kWhite);
  EXPECT_EQ(back(u"HD_ButennB"), kWhite);
}

TEST_F(ItemRules, EachSideShowsTheNameOfItsOwnCode) {
  // Before and after differ in every group but the branch; the after codes are checked last.
  StartOn(kPromotion);
  const std::pair<const char16_t*, const char*> names[] = {
      {u"HD_ButennA", "本店"}, {u"HD_SikakunA", "主事"}, {u"HD_SyokunA", "総合"},
      {u"HD_YakunA", "主任"},  {u"HD_ButennB", "本店"},  {u"HD_SikakunB", "参事"},
      {u"HD_SyokunB", "専門"}, {u"HD_YakunB", "課長"}};
  for (const auto& [name, shown] : names) EXPECT_EQ(text(name), shown) << u8(name);
}

TEST_F(ItemRules, ADeletedBranchIsNotFound) {
  StartOn(kTransfer);
  driver.answer_box(fm::vbOK);
  EnterIn(u"HD_ButencB", u"205");
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(u8(driver.boxes()[0].box.prompt), "部店コードが正しくありません。");
  EXPECT_EQ(item(u"HD_ButencB").Status, 2);
  EXPECT_EQ(focus_name(), "HD_ButencB");
}

TEST_F(ItemRules, ABranchWithoutANameIsBlankBeforeAndEmptyAfter) {
  StartAppending();
  EnterIn(u"HD_ButencA", u"300");
  EXPECT_EQ(u8(qx::basic::CStr(item(u"HD_ButennA").Value)), "      ");
  EnterIn(u"HD_ButencB", u"300");
  EXPECT_TRUE(item(u"HD_ButennB").Value.is_null());
  EXPECT_EQ(back(u"HD_ButencB"), kWhite);
}

struct PayCase {
  const char16_t* item;
  const char16_t* typed;
  int code;  // 0: accepted
};
void PrintTo(const PayCase& c, std::ostream* os) { *os << u8(c.item) << " " << u8(c.typed); }

class PayRules : public ItemRules, public ::testing::WithParamInterface<PayCase> {};

TEST_P(PayRules, AnAmountLiesFromOneHundredToThreeHundredThousand) {
  const PayCase& p = GetParam();
  StartOn(kTransfer);
  if (p.code != 0) driver.answer_box(fm::vbOK);
  EnterIn(p.item, p.typed);
  EXPECT_EQ(qx::screen::HookInt(s().LastCheck), p.code);
  EXPECT_EQ(driver.boxes().size(), p.code != 0 ? 1u : 0u);
  EXPECT_EQ(focus_name() == u8(p.item), p.code != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, PayRules,
    ::testing::Values(PayCase{u"HD_Syokunou", u"99999", 210}, PayCase{u"HD_Syokunou", u"100000", 0},
                      PayCase{u"HD_Syokunou", u"300000", 0},
                      PayCase{u"HD_Syokunou", u"300001", 211}, PayCase{u"HD_Syokunou", u"", 0},
                      PayCase{u"HD_Honnin", u"99999", 220}, PayCase{u"HD_Honnin", u"300001", 221},
                      PayCase{u"HD_Yakufu", u"99999", 230}, PayCase{u"HD_Yakufu", u"300001", 231}),
    [](const auto& info) {
      const std::string typed = u8(info.param.typed);
      return u8(info.param.item).substr(3) + "_" + (typed.empty() ? "Empty" : typed);
    });

TEST_F(ItemRules, TheAppointmentLineThatTakesTheFocusIsTheAskingLine) {
  StartOn(kTransfer);
  driver.click(box(u"HD_MongonB"));
  EXPECT_EQ(dervalt->asking_line, u"B");
  driver.click(box(u"HD_MongonA"));
  EXPECT_EQ(dervalt->asking_line, u"A");
}

TEST_F(ItemRules, EachCodeFileIsOpenWhileTheProgramRunsAndClosedAtTheEnd) {
  StartOn(kTransfer);
  for (Group g : {kBranch, kQualification, kGrade, kPost})
    EXPECT_TRUE(dervalt->CodeFile(g).is_open()) << g;
  driver.answer_box(fm::vbOK).close(form());  // the end command's question
  for (Group g : {kBranch, kQualification, kGrade, kPost})
    EXPECT_FALSE(dervalt->CodeFile(g).is_open()) << g;
}

}  // namespace
}  // namespace qx::personnel::test
