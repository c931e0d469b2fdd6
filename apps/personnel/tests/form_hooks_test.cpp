// The form's hooks over the change file, driven as a clerk drives the program: the start on the
// first live record, browsing, update, append and delete with their result boxes, the dates of a
// record, the relation of qualification, grade and post, the check messages, help.
#include <filesystem>
#include <fstream>
#include <optional>

#include "apps/common/tests/dying_disk.h"
#include "apps/personnel/tests/program_fixture.h"

namespace qx::personnel::test {
namespace {

namespace sc = qx::screen;
using qx::basic::Variant;
using qx::runtime::ItemValue;
using sc::FormEvent;

// A change as the screen takes it whole: both appointment lines are required.
Change Full(Change c) {
  c.mongon_b = "以上";
  return c;
}
const Change kFirst = Full(kPromotion);  // staff number 0012345
const Change kSecond = Full(kTransfer);  // staff number 1234567
Change Third() {
  Change c = kSecond;
  c.syokuban = "7654321";
  c.simei = "田中　一郎";
  return c;
}

class FormHooks : public DervaltOnFiles {
 protected:
  // Puts a change on the screen item by item as a program sets items (its names as given, none
  // looked up), without its dates.
  void Show(const Change& c) {
    const std::pair<const char16_t*, const std::string*> items[] = {
        {u"HD_Oprname", &c.oprname},    {u"HD_Syokuban", &c.syokuban},
        {u"HD_Simei", &c.simei},        {u"HD_ButencA", &c.butenc_a},
        {u"HD_ButennA", &c.butenn_a},   {u"HD_SikakucA", &c.sikakuc_a},
        {u"HD_SikakunA", &c.sikakun_a}, {u"HD_SyokucA", &c.syokuc_a},
        {u"HD_SyokunA", &c.syokun_a},   {u"HD_YakucA", &c.yakuc_a},
        {u"HD_YakunA", &c.yakun_a},     {u"HD_IdoucB", &c.idouc_b},
        {u"HD_IdounB", &c.idoun_b},     {u"HD_ButencB", &c.butenc_b},
        {u"HD_ButennB", &c.butenn_b},   {u"HD_SikakucB", &c.sikakuc_b},
        {u"HD_SikakunB", &c.sikakun_b}, {u"HD_SyokucB", &c.syokuc_b},
        {u"HD_SyokunB", &c.syokun_b},   {u"HD_YakucB", &c.yakuc_b},
        {u"HD_YakunB", &c.yakun_b},     {u"HD_Syokunou", &c.syokunou},
        {u"HD_Honnin", &c.honnin},      {u"HD_Yakufu", &c.yakufu},
        {u"HD_MongonA", &c.mongon_a},   {u"HD_MongonB", &c.mongon_b}};
    for (const auto& [item, value] : items) sc::Set_(s(), item, u16(*value));
  }
  // Types a new ability pay over the shown one.
  void TypePay(std::u16string_view pay) {
    driver.run([&] { box(u"HD_Syokunou").SetFocus(); });
    SelectAll();
    Enter(pay);
  }
  ItemValue Ask(FormEvent event, const ItemValue& code = {}) {
    sc::FormCall call{s(), pp(), -1, code};
    return (*dervalt->hooks.find(event))(call);
  }
  bool WinHelpAsked(const std::string& what) const {
    for (const auto& c : api.calls)
      if (c.rfind("WinHelpA", 0) == 0 && c.find(what) != std::string::npos) return true;
    return false;
  }
};

// ---- start and browsing -------------------------------------------------------------------------

TEST_F(FormHooks, StartShowsTheFirstLiveRecordInUpdateMode) {
  WriteChanges({kSecond, kFirst, kSecond}, {true});
  Start();
  EXPECT_EQ(mode_box(), "更新");
  EXPECT_EQ(text(u"HD_Syokuban"), "0012345");
  EXPECT_EQ(text(u"HD_Simei"), "山田　太郎");
  EXPECT_EQ(text(u"HD_Sysday"), "2026-04-01");
  EXPECT_EQ(text(u"HD_Syokunou"), "\\250,000");
  EXPECT_EQ(text(u"HD_MongonA"), "課長を命ずる");
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(FormHooks, BrowsingGoesOverTheLiveRecordsAndStopsAtBothEnds) {
  WriteChanges({kSecond, kFirst, kSecond, Third()}, {true});
  Start();
  struct Step {
    int key;
    const char* shown;
  };
  const Step steps[] = {{fm::VK_F7, "1234567"}, {fm::VK_F8, "7654321"}, {fm::VK_F6, "1234567"},
                        {fm::VK_F5, "0012345"}, {fm::VK_F6, "0012345"}, {fm::VK_F8, "7654321"},
                        {fm::VK_F7, "7654321"}};
  for (const Step& step : steps) {
    // Each command asks first; at an end the screen says so.
    driver.answer_box(fm::vbOK).answer_box(fm::vbOK);
    driver.key(step.key);
    EXPECT_EQ(text(u"HD_Syokuban"), step.shown) << step.key;
  }
  EXPECT_EQ(text(u"HD_Simei"), "田中　一郎");
  EXPECT_EQ(Prompts(), (Lines{"次のレコードに移ります。", "最終のレコードに移ります。",
                              "一つ前のレコードに移ります。", "先頭のレコードに移ります。",
                              "一つ前のレコードに移ります。", "この前にデータはありません。",
                              "最終のレコードに移ります。", "次のレコードに移ります。",
                              "この後ろにデータはありません。"}));
  EXPECT_EQ(mode_box(), "更新");
}

// A missing file is created empty; neither it nor an empty one is reported, and browsing finds
// nothing.
class WithoutChanges : public FormHooks, public ::testing::WithParamInterface<bool> {};

TEST_P(WithoutChanges, StartAndBrowsingSayThereIsNoData) {
  const bool missing = GetParam();
  if (!missing) WriteRaw(folder / "Dervalt.Fil", {});
  driver.answer_box(fm::vbOK);
  Start();
  EXPECT_TRUE(std::filesystem::exists(folder / "Dervalt.Fil"));
  EXPECT_EQ(mode_box(), "更新");
  EXPECT_EQ(text(u"HD_Syokuban"), "");
  for (int i = 0; i < 4; ++i) driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F5);
  driver.key(fm::VK_F8);
  EXPECT_EQ(Prompts(),
            (Lines{"データが存在しません。", "先頭のレコードに移ります。", "データが存在しません。",
                   "最終のレコードに移ります。", "データが存在しません。"}));
  EXPECT_TRUE(dervalt->changes.reports().empty());
  EXPECT_EQ(std::filesystem::file_size(folder / "Dervalt.Fil"), 0u);
}

INSTANTIATE_TEST_SUITE_P(FormHooks, WithoutChanges, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Missing" : "Empty"; });

// ---- writing ------------------------------------------------------------------------------------

TEST_F(FormHooks, AnUpdateRewritesTheRecordKeepingItsDatesAndNamesTheWholeStaffNumber) {
  WriteChanges({kFirst, kSecond});
  Start();
  TypePay(u"260000");
  driver.answer_box(fm::vbOK).answer_box(fm::vbOK);
  driver.key(fm::VK_F12);
  Change updated = kFirst;
  updated.syokunou = "260000";
  EXPECT_EQ(ChangeRecords(), (Lines{ChangeLine(updated), ChangeLine(kSecond)}));
  // Then on to the next record.
  EXPECT_EQ(Prompts(),
            (Lines{"伝票を更新しました。（伝票番号 0012345）", "次のレコードに移ります。"}));
  EXPECT_EQ(text(u"HD_Syokuban"), "1234567");
}

TEST_F(FormHooks, ARecordWithoutItsDatesShowsAndStoresTodaysAtTheNextUpdate) {
  Change undated = kFirst;
  undated.sysday = "";
  WriteChanges({undated});
  Start();
  EXPECT_EQ(text(u"HD_Sysday"), "2026-12-14");
  EXPECT_EQ(text(u"HD_Idouday"), "2026-04-01");
  TypePay(u"260000");
  driver.answer_box(fm::vbOK).answer_box(fm::vbOK).answer_box(fm::vbOK);
  driver.key(fm::VK_F12);
  Change updated = kFirst;
  updated.sysday = "2026/12/14";
  updated.syokunou = "260000";
  EXPECT_EQ(ChangeRecords(), (Lines{ChangeLine(updated)}));
}

TEST_F(FormHooks, AnAppendWritesTodayAsBothDatesAndNamesTheWholeStaffNumber) {
  WriteChanges({kSecond});
  Start();
  driver.key('A', fm::CtrlMask);
  ASSERT_EQ(mode_box(), "追加");
  EXPECT_EQ(text(u"HD_Sysday"), "2026-12-14");
  EXPECT_EQ(text(u"HD_Idouday"), "2026-12-14");
  Show(kFirst);
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F12);
  Change appended = kFirst;
  appended.sysday = appended.idouday = "2026/12/14";
  EXPECT_EQ(ChangeRecords(), (Lines{ChangeLine(kSecond), ChangeLine(appended)}));
  EXPECT_EQ(Prompts(), (Lines{"伝票を発行しました。（伝票番号 0012345）"}));
}

// The disk dies at each call of an append in turn (the call fails and nothing after it reaches
// the disk), whatever it kept of what came before: what the screen said is what the next start
// finds.
class DiskDyingUnderAnAppend
    : public FormHooks,
      public ::testing::WithParamInterface<qx::apps::test::DyingDisk::Kept> {};

TEST_P(DiskDyingUnderAnAppend, WhatTheScreenSaidIsWhatTheNextStartFinds) {
  namespace t = qx::apps::test;
  WriteChanges({kSecond});
  const std::filesystem::path changes = folder / "Dervalt.Fil";
  const std::string before = qx::testing::ReadBytes(changes);
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  int unsure = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    qx::testing::WriteBytes(changes, before);
    Start();
    driver.key('A', fm::CtrlMask);
    ASSERT_EQ(mode_box(), "追加");
    Show(kFirst);
    t::DyingWrite w;
    std::optional<t::DyingDisk> disk(std::in_place, folder, n);
    const size_t asked = Prompts().size();
    driver.key(fm::VK_F12);
    const bool died = disk->died();
    w.said = t::BoxesAbout(Prompts(), asked, "Dervalt.Fil");
    w.announced =
        !t::BoxesAbout(Prompts(), asked, "伝票を発行しました。（伝票番号 0012345）").empty();
    dervalt.reset();
    disk->Restart(GetParam());
    disk.reset();
    const size_t shown = Prompts().size();
    Start();
    w.told = t::BoxesAbout(Prompts(), shown, "Dervalt.Fil");
    w.there = ChangeRecords().size() == 2;
    dervalt.reset();
    EXPECT_FALSE(std::filesystem::exists(folder / ".Dervalt.Fil.undo"));
    unsure += t::SaidIsFound(w, changes, before,
                             "Dervalt.Fil への書き込み（行員番号 0012345）はファイルに入りましたが",
                             "取り消したレコード: 1 件（行員番号 0012345）");
    if (!died) break;  // every call has had its turn
  }
  EXPECT_EQ(unsure, 1);
}

INSTANTIATE_TEST_SUITE_P(FormHooks, DiskDyingUnderAnAppend,
                         ::testing::Values(qx::apps::test::DyingDisk::Kept::Reached,
                                           qx::apps::test::DyingDisk::Kept::Flushed),
                         [](const auto& info) {
                           return std::string(qx::apps::test::KeptName(info.param));
                         });

// A write that fails (here: the file went away under the open program) is reported by the file,
// shows no result box and keeps the entry on the screen to be written again.
class FailedWrite : public FormHooks, public ::testing::WithParamInterface<bool> {};

TEST_P(FailedWrite, IsReportedAndKeepsTheEntryOnTheScreen) {
  const bool append = GetParam();
  WriteChanges({kFirst});
  Start();
  if (append) {
    driver.key('A', fm::CtrlMask);
    Show(kSecond);
  } else {
    TypePay(u"260000");
  }
  std::filesystem::remove(folder / "Dervalt.Fil");
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F12);
  ASSERT_FALSE(dervalt->changes.reports().empty());
  EXPECT_EQ(Prompts(), (Lines{u8(dervalt->changes.reports().back())}));
  EXPECT_EQ(mode_box(), append ? "追加" : "更新");
  EXPECT_EQ(text(u"HD_Syokuban"), append ? "1234567" : "0012345");
  EXPECT_EQ(text(u"HD_Syokunou"), append ? "\\220,000" : "\\260,000");
  EXPECT_FALSE(std::filesystem::exists(folder / "Dervalt.Fil"));
}

INSTANTIATE_TEST_SUITE_P(FormHooks, FailedWrite, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Append" : "Update"; });

TEST_F(FormHooks, AnAmountThatIsNoNumberIsReportedAndShownEmpty) {
  Change damaged = kFirst;
  damaged.honnin = "12a4567";
  WriteChanges({damaged});
  driver.answer_box(fm::vbOK);
  Start();
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("本人給"), std::string::npos) << Prompts()[0];
  EXPECT_EQ(text(u"HD_Honnin"), "");
  EXPECT_EQ(text(u"HD_Syokunou"), "\\250,000");
}

TEST_F(FormHooks, DeleteMarksTheShownRecordDeletedAndNamesTheWholeStaffNumber) {
  WriteChanges({kFirst, kSecond});
  Start();
  TypePay(u"260000");  // not stored: a delete keeps the record as it was
  for (int i = 0; i < 3; ++i) driver.answer_box(fm::vbOK);
  driver.key('D', fm::CtrlMask);

  EXPECT_EQ(ChangeRecords(), (Lines{ChangeLine(kFirst, true), ChangeLine(kSecond)}));
  // Asked first; afterwards the screen takes a new entry.
  EXPECT_EQ(Prompts(), (Lines{"伝票を削除します。", "伝票を削除しました。（伝票番号 0012345）",
                              "データエントリに移行します。"}));
}

// ---- relation and messages ----------------------------------------------------------------------

struct RelationCase {
  const char* name;
  const char16_t* qualification;  // "" leaves the code Null
  const char16_t* grade;
  const char16_t* post;
  int answer;
};
void PrintTo(const RelationCase& c, std::ostream* os) { *os << c.name; }

class Relation : public FormHooks, public ::testing::WithParamInterface<RelationCase> {};

TEST_P(Relation, AnswersByTheRangesOfTheQualification) {
  const RelationCase& c = GetParam();
  WriteChanges({kFirst});
  Start();
  sc::Set_(s(), u"HD_SikakucB", c.qualification);
  sc::Set_(s(), u"HD_SyokucB", c.grade);
  sc::Set_(s(), u"HD_YakucB", c.post);
  sc::FormCall call{s(), pp()};
  EXPECT_EQ(sc::HookInt(dervalt->hooks.relation.at(u"Dervalt")(call)), c.answer);
}

INSTANTIATE_TEST_SUITE_P(FormHooks, Relation,
                         ::testing::Values(RelationCase{"Q19G10P100", u"19", u"10", u"100", 0},
                                           RelationCase{"Q20G19", u"20", u"19", u"300", 900},
                                           RelationCase{"Q45G45P650", u"45", u"45", u"650", 0},
                                           RelationCase{"Q29G29P399", u"29", u"29", u"399", 0},
                                           RelationCase{"Q30G30P400", u"30", u"30", u"400", 0},
                                           RelationCase{"Q10PostOutOfRange", u"10", u"10", u"200",
                                                        900},
                                           RelationCase{"Q45P550", u"45", u"45", u"550", 900},
                                           RelationCase{"NullQualification", u"", u"99", u"999", 0},
                                           RelationCase{"NullGrade", u"20", u"", u"999", 0},
                                           RelationCase{"NullPost", u"20", u"99", u"", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormHooks, AGradeOutsideTheQualificationsRangeIsRefusedWithItsMessage) {
  WriteChanges({kFirst});  // after the change: qualification 20, grade 20, post 300
  Start();
  driver.run([&] { box(u"HD_SyokucB").SetFocus(); });
  SelectAll();
  driver.answer_box(fm::vbOK);
  driver.type(u"19");  // a full code is checked at once
  EXPECT_EQ(focus_name(), "HD_SyokucB");
  EXPECT_EQ(Prompts(), (Lines{"資格、職級職種、役職の関係が正しくありません。"}));
  EXPECT_EQ(driver.beeps(), 1);
}

// Enter again on the text its relation refused is a beep, not the box again, as for a code; a new
// text that breaks the relation too is told once more.
TEST_F(FormHooks, ARelationRefusalIsOneBoxPerText) {
  WriteChanges({kFirst});
  Start();
  driver.run([&] { box(u"HD_SyokucB").SetFocus(); });
  SelectAll();
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  driver.type(u"19");
  ASSERT_EQ(Prompts(), (Lines{"資格、職級職種、役職の関係が正しくありません。"}));
  for (int again = 0; again < 3; ++again) driver.key(fm::VK_RETURN);
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(driver.beeps(), 4);
  EXPECT_EQ(focus_name(), "HD_SyokucB");
  SelectAll();
  driver.type(u"18");
  EXPECT_EQ(Prompts().size(), 2u);
  // Put right, the entry goes on.
  SelectAll();
  driver.type(u"20");
  EXPECT_EQ(Prompts().size(), 2u);
  EXPECT_NE(focus_name(), "HD_SyokucB");
}

struct MessageCase {
  const char* name;
  int code;
  const char* text;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class Message : public FormHooks, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(Message, BeepsAndShowsTheCodesTextInABox) {
  const MessageCase& c = GetParam();
  WriteChanges({kFirst});
  Start();
  const int beeps = driver.beeps();
  driver.answer_box(fm::vbOK);
  const ItemValue answer = Ask(FormEvent::ErrorMsg, Variant(static_cast<std::int16_t>(c.code)));
  EXPECT_TRUE(answer.is_empty());
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_EQ(Prompts(), (Lines{c.text}));
}

INSTANTIATE_TEST_SUITE_P(
    FormHooks, Message,
    ::testing::Values(MessageCase{"Incomplete", 1, "インプットの必要な欄が残っています。"},
                      MessageCase{"Branch", 110, "部店コードが正しくありません。"},
                      MessageCase{"Qualification", 120, "資格コードが正しくありません。"},
                      MessageCase{"Grade", 130, "職級職種コードが正しくありません。"},
                      MessageCase{"Post", 140, "役職コードが正しくありません。"},
                      MessageCase{"AbilityPayLow", 210,
                                  "職能給が正しくありません。 \\100,000 以上にしてください。"},
                      MessageCase{"AbilityPayHigh", 211,
                                  "職能給が正しくありません。 \\300,000 以下にしてください。"},
                      MessageCase{"PersonalPayLow", 220,
                                  "本人給が正しくありません。 \\100,000 以上にしてください。"},
                      MessageCase{"PersonalPayHigh", 221,
                                  "本人給が正しくありません。 \\300,000 以下にしてください。"},
                      MessageCase{"AllowanceLow", 230,
                                  "役職手当が正しくありません。 \\100,000 以上にしてください。"},
                      MessageCase{"AllowanceHigh", 231,
                                  "役職手当が正しくありません。 \\300,000 以下にしてください。"},
                      MessageCase{"Relation", 900,
                                  "資格、職級職種、役職の関係が正しくありません。"},
                      MessageCase{"Unknown", 999, "登録されていないメッセージ 999です。"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- help and the end ---------------------------------------------------------------------------

TEST_F(FormHooks, HelpOpensContext400AndTheEndClosesItAndTheFile) {
  WriteChanges({kFirst});
  std::ofstream(folder / "AppOprtH.hlp") << "help";
  Start();
  driver.key(fm::VK_F1);
  ASSERT_EQ(driver.helps().size(), 1u);
  EXPECT_EQ(driver.helps()[0].second, 400);
  EXPECT_EQ(std::filesystem::path(u8(driver.helps()[0].first)).filename(), "AppOprtH.hlp");
  driver.answer_box(fm::vbOK).close(form());  // the end command's question
  EXPECT_TRUE(WinHelpAsked("Dummy 2 0"));
  EXPECT_FALSE(dervalt->changes.is_open());
}

TEST_F(FormHooks, ASecondCopyInTheFolderEndsBeforeItOpensAFile) {
  WriteChanges({kFirst});
  Start();
  Dervalt second(session, folder);
  driver.answer_box(fm::vbOK);
  driver.run([&] { second.Show(); });
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(second.changes.is_open());
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("ほかのコピーがこのフォルダでロックファイル " +
                              (folder / ".dervalt.lock").string()),
            std::string::npos)
      << Prompts()[0];
}

// A byte lost or added shifts every later change: one box at the start says so and that none can
// be added. The stored changes are still shown, and append mode is refused with a box before a
// change is typed.
TEST_F(FormHooks, AShiftedFileIsOneBoxAtTheStartAndRefusesAppendModeBeforeAChangeIsTyped) {
  WriteChanges({kFirst, kSecond, Third()});
  std::string bytes = qx::testing::ReadBytes(folder / "Dervalt.Fil");
  bytes.erase(PersonnelRecord::kLength + 40, 1);
  qx::testing::WriteBytes(folder / "Dervalt.Fil", bytes);
  driver.answer_box(fm::vbOK);  // the shift
  Start();
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("Dervalt.Fil は 2 番目のレコードから正しく読めません"),
            std::string::npos)
      << Prompts()[0];
  EXPECT_NE(Prompts()[0].find("レコードの追加も書き換えも削除もできません"), std::string::npos)
      << Prompts()[0];
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_EQ(text(u"HD_Syokuban"), "0012345");

  driver.answer_box(fm::vbOK);  // the refusal
  driver.key('A', fm::CtrlMask);
  ASSERT_EQ(Prompts().size(), 2u);
  EXPECT_NE(Prompts()[1].find("番目のレコードから正しく読めないため、書き込みません"),
            std::string::npos)
      << Prompts()[1];
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_EQ(text(u"HD_Syokuban"), "0012345");
  EXPECT_EQ(qx::testing::ReadBytes(folder / "Dervalt.Fil"), bytes);
}

}  // namespace
}  // namespace qx::personnel::test
