// Files shifted inside (a byte lost or added moves every later record): nothing read across the
// shift is listed, shown or taken for a code, and each event is one box.
#include <gmock/gmock.h>

#include <ostream>
#include <string>

#include "apps/common/tests/damage_steps.h"
#include "apps/personnel/tests/program_fixture.h"

namespace qx::personnel::test {
namespace {

using ::testing::HasSubstr;

Change Numbered(int n) {
  Change c = n % 2 ? kTransfer : kPromotion;
  c.syokuban = "00000" + std::to_string(10 + n);
  c.simei = "職員" + std::to_string(n);
  c.mongon_b = "以上";
  return c;
}

class ShiftedFiles : public DervaltOnFiles {
 protected:
  ShiftedFiles() : DervaltOnFiles("dervalt-shifted") {
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  }
  // Six branches, a byte lost inside the name of the third: the 4th to 6th are read across the
  // shift (a record read there starts one byte late).
  void ShiftBranches() {
    WriteRaw(folder / "Buten.Fil",
             {"1001本店  ", "1002大津  ", "1003京都  ", "1004大阪  ", "1005神戸  ", "1006名古屋"});
    std::string bytes = qx::testing::ReadBytes(folder / "Buten.Fil");
    bytes.erase(2 * BranchRecord::kLength + 6, 1);
    qx::testing::WriteBytes(folder / "Buten.Fil", bytes);
  }
  Lines BoxesSince(size_t before) const {
    const Lines all = Prompts();
    return Lines(all.begin() + static_cast<long>(before), all.end());
  }
  // The boxes that tell (OK alone), not the questions a key asks first.
  Lines ToldSince(size_t before) const {
    Lines out;
    for (size_t i = before; i < driver.boxes().size(); ++i)
      if ((driver.boxes()[i].box.style & 7) == fm::vbOKOnly)
        out.push_back(u8(driver.boxes()[i].box.prompt));
    return out;
  }
  Lines BranchLines() {
    Lines out;
    driver.run([&] { box(u"HD_ButencB").SetFocus(); });
    driver.in_modal([&](qx::testing::Driver& d) {
      const fm::ListBox& list = dervalt->CodeList(kBranch).list();
      for (int i = 0; i < list.ListCount(); ++i) out.push_back(u8(list.List(i)));
      d.key(fm::VK_ESCAPE);
    });
    driver.key(fm::VK_F3);
    return out;
  }
};

// The start says the branch file is shifted, once; the list then holds the branches before the
// shift only, with no box of its own, and no line made of bytes read across it.
TEST_F(ShiftedFiles, TheBranchListEndsBeforeTheShiftWithTheBoxSaidOnce) {
  ShiftBranches();
  WriteChanges({Numbered(2)});
  Start();
  ASSERT_EQ(Prompts().size(), 1u) << ::testing::PrintToString(Prompts());
  EXPECT_THAT(Prompts()[0], HasSubstr("Buten.Fil は 3 番目のレコードから正しく読めません"));
  const size_t before = Prompts().size();
  EXPECT_EQ(BranchLines(), (Lines{"001   本店  ", "002   大津  "}));
  EXPECT_EQ(BoxesSince(before), Lines{});
  // Again: the list's second fill says nothing new either.
  EXPECT_EQ(BranchLines(), (Lines{"001   本店  ", "002   大津  "}));
  EXPECT_EQ(BoxesSince(before), Lines{});
}

// A list shown again after another program changed its file is the file as it is then: a shift
// made since its last fill ends it before the shift (the shift's box alone), a branch appended or
// renamed is there.
struct ChangedCase {
  const char* name;
  void (*change)(std::string& bytes);
  Lines lines;
  const char* box;  // what the one box says, or nothing
};
void PrintTo(const ChangedCase& c, std::ostream* os) { *os << c.name; }

class ListAfterAnotherProgram : public ShiftedFiles,
                                public ::testing::WithParamInterface<ChangedCase> {};

TEST_P(ListAfterAnotherProgram, IsReadAgain) {
  const ChangedCase& c = GetParam();
  WriteRaw(folder / "Buten.Fil",
           {"1001本店  ", "1002大津  ", "1003京都  ", "1004大阪  ", "1005神戸  ", "1006名古屋"});
  WriteChanges({Numbered(2)});
  Start();
  ASSERT_EQ(Prompts(), Lines{});
  ASSERT_EQ(BranchLines().size(), 6u);
  std::string bytes = qx::testing::ReadBytes(folder / "Buten.Fil");
  c.change(bytes);
  qx::testing::WriteBytes(folder / "Buten.Fil", bytes);
  EXPECT_EQ(BranchLines(), c.lines);
  const Lines told = Prompts();
  if (*c.box) {
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_THAT(told[0], HasSubstr(c.box));
  } else {
    EXPECT_EQ(told, Lines{});
  }
  // A code past the shift is no longer offered by the list the box sends the clerk to.
  EXPECT_EQ(BranchLines(), c.lines);
  EXPECT_EQ(Prompts(), told);
}

INSTANTIATE_TEST_SUITE_P(
    ShiftedFiles, ListAfterAnotherProgram,
    ::testing::Values(ChangedCase{"Shifted",
                                  [](std::string& b) { b.erase(2 * BranchRecord::kLength + 6, 1); },
                                  {"001   本店  ", "002   大津  "},
                                  "Buten.Fil は 3 番目のレコードから正しく読めません"},
                      ChangedCase{"Appended",
                                  [](std::string& b) {
                                    b += qx::text::to_cp932(u"1007奈良  ").value() + "\r\n";
                                  },
                                  {"001   本店  ", "002   大津  ", "003   京都  ", "004   大阪  ",
                                   "005   神戸  ", "006   名古屋", "007   奈良  "},
                                  ""},
                      ChangedCase{"RenamedInPlace",
                                  [](std::string& b) {
                                    const std::string old = qx::text::to_cp932(u"大津").value();
                                    b.replace(b.find(old), old.size(),
                                              qx::text::to_cp932(u"草津").value());
                                  },
                                  {"001   本店  ", "002   草津  ", "003   京都  ", "004   大阪  ",
                                   "005   神戸  ", "006   名古屋"},
                                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A code that lies past the shift cannot be confirmed: the box says why and what to do, not that
// the code is wrong.
TEST_F(ShiftedFiles, ACodePastTheShiftIsOneBoxThatSaysWhyItCannotBeChecked) {
  ShiftBranches();
  WriteChanges({Numbered(2)});
  Start();
  const size_t before = Prompts().size();
  driver.run([&] { box(u"HD_ButencB").SetFocus(); });
  SelectAll();
  Enter(u"004");
  const Lines seen = BoxesSince(before);
  ASSERT_EQ(seen.size(), 1u) << ::testing::PrintToString(seen);
  for (const std::string& p : seen) {
    EXPECT_THAT(p, HasSubstr("部店コード 004 を確かめられません"));
    EXPECT_THAT(p, HasSubstr("Buten.Fil は 3 番目のレコードから正しく読めません"));
  }
  EXPECT_EQ(focus_name(), "HD_ButencB");
  // A code before the shift is taken as ever.
  SelectAll();
  Enter(u"002");
  EXPECT_EQ(BoxesSince(before).size(), seen.size());
  EXPECT_EQ(text(u"HD_ButennB"), "大津");
}

// The start on a change whose codes lie past the branch file's shift is the shift's box alone, as
// is a move to another such change: each code is marked and named in the message line. Entered
// by the clerk, such a code is one box that says why it cannot be checked.
TEST_F(ShiftedFiles, CodesPastTheShiftOfAChangeShownAddNoBoxTillEntered) {
  ShiftBranches();
  Change first = Numbered(1), second = Numbered(2);
  first.butenc_a = "004";
  first.butenc_b = "005";
  second.butenc_a = "006";
  second.butenc_b = "004";
  WriteChanges({first, second});
  Start();
  ASSERT_EQ(Prompts().size(), 1u) << ::testing::PrintToString(Prompts());
  EXPECT_THAT(Prompts()[0], HasSubstr("Buten.Fil は 3 番目のレコードから正しく読めません"));
  EXPECT_THAT(message(), HasSubstr("を確かめられません"));
  EXPECT_EQ(text(u"HD_ButencB"), "005");
  for (const char16_t* item : {u"HD_ButencA", u"HD_ButencB"})
    EXPECT_EQ(qx::screen::ItemOf(s(), item).Status, 2) << u8(item);

  driver.key(fm::VK_F7);
  EXPECT_EQ(ToldSince(1), Lines{}) << ::testing::PrintToString(Prompts());
  EXPECT_EQ(text(u"HD_ButencB"), "004");

  const size_t before = Prompts().size();
  driver.click(box(u"HD_ButencB"));
  driver.key(fm::VK_RETURN);
  const Lines told = ToldSince(before);
  ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  EXPECT_THAT(told[0], HasSubstr("部店コード 004 を確かめられません"));
}

// Another program shifts the change file while a record is shown: the next key that reaches the
// shift is one box after the key's own question, and the screen shows the last record before it,
// never one read across it.
TEST_F(ShiftedFiles, AShiftReachedByNextIsOneBoxAndNoRecordReadAcrossItIsShown) {
  WriteChanges({Numbered(1), Numbered(2), Numbered(3), Numbered(4)});
  Start();
  ASSERT_EQ(Prompts(), Lines{});
  ASSERT_EQ(text(u"HD_Syokuban"), "0000011");
  std::string bytes = qx::testing::ReadBytes(folder / "Dervalt.Fil");
  bytes.erase(PersonnelRecord::kLength + 50, 1);
  qx::testing::WriteBytes(folder / "Dervalt.Fil", bytes);
  driver.key(fm::VK_F7);
  ASSERT_EQ(Prompts().size(), 2u) << ::testing::PrintToString(Prompts());
  EXPECT_EQ(Prompts()[0], "次のレコードに移ります。");
  EXPECT_THAT(Prompts()[1], HasSubstr("Dervalt.Fil は 2 番目のレコードから正しく読めません"));
  EXPECT_EQ(text(u"HD_Syokuban"), "0000011");
  EXPECT_EQ(text(u"HD_Simei"), "職員1");
  // The moves stay before the shift, without a box of their own for it.
  for (int key : {fm::VK_F8, fm::VK_F7, fm::VK_F5, fm::VK_F6}) {
    driver.key(key);
    EXPECT_EQ(text(u"HD_Syokuban"), "0000011") << key;
  }
  for (const std::string& p : Prompts())
    EXPECT_THAT(p, ::testing::Not(HasSubstr("コードが正しくありません")));
  EXPECT_EQ(qx::testing::ReadBytes(folder / "Dervalt.Fil"), bytes);
}

// Another program shifts the change file while the first record is shown, or it was shifted at
// the start: an update or a delete of a record before the shift is refused with one box after the
// key's own question, naming the first record not read whole, and the file stays byte for byte
// until it is mended; the record stays shown.
struct WriteCase {
  const char* name;
  bool remove;
  bool shifted_at_start;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteOverAShift : public ShiftedFiles, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteOverAShift, IsRefusedWithOneBoxAndWritesNothing) {
  const WriteCase& c = GetParam();
  WriteChanges({Numbered(1), Numbered(2), Numbered(3), Numbered(4), Numbered(5)});
  std::string shifted;
  const auto shift = [&] {
    shifted = qx::testing::ReadBytes(folder / "Dervalt.Fil");
    shifted.erase(3 * PersonnelRecord::kLength + 50, 3);
    qx::testing::WriteBytes(folder / "Dervalt.Fil", shifted);
  };
  if (c.shifted_at_start) shift();
  Start();
  ASSERT_EQ(text(u"HD_Syokuban"), "0000011");
  const size_t before = Prompts().size();
  if (!c.shifted_at_start) shift();
  for (int again = 0; again < 2; ++again) {
    const size_t asked = Prompts().size();
    if (c.remove) {
      driver.key('D', fm::CtrlMask);
    } else {
      driver.run([&] { box(u"HD_Syokunou").SetFocus(); });
      SelectAll();
      Enter(u"260000");
      driver.key(fm::VK_F12);
    }
    const Lines seen = BoxesSince(asked);
    const Lines told = ToldSince(asked);
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(seen);
    EXPECT_THAT(told[0], HasSubstr("Dervalt.Fil は 4 番目のレコードから正しく読め"));
    EXPECT_EQ(qx::testing::ReadBytes(folder / "Dervalt.Fil"), shifted);
    EXPECT_EQ(text(u"HD_Syokuban"), "0000011");
  }
  for (const std::string& p : BoxesSince(before))
    EXPECT_THAT(p, ::testing::Not(HasSubstr("しました")));
}

INSTANTIATE_TEST_SUITE_P(ShiftedFiles, WriteOverAShift,
                         ::testing::Values(WriteCase{"DeleteMeetsTheShift", true, false},
                                           WriteCase{"UpdateMeetsTheShift", false, false},
                                           WriteCase{"DeleteOnAFileShiftedAtTheStart", true, true},
                                           WriteCase{"UpdateOnAFileShiftedAtTheStart", false,
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Branch 101 (the third record) damaged in place: the codes before it are taken, the code in it
// and those after it cannot be checked, and the box names the record the file cannot be read
// whole from, not that the code is wrong nor that the records moved.
struct InPlaceCase {
  const char* name;
  void (*damage)(std::string& bytes);
};
void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

class CodeFileDamagedInPlace : public ShiftedFiles,
                               public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(CodeFileDamagedInPlace, ACodeFromTheDamageOnCannotBeChecked) {
  std::string bytes = qx::testing::ReadBytes(folder / "Buten.Fil");
  GetParam().damage(bytes);
  qx::testing::WriteBytes(folder / "Buten.Fil", bytes);
  WriteChanges({Numbered(1)});
  Start();
  const Lines start = Prompts();
  ASSERT_EQ(start.size(), 1u) << ::testing::PrintToString(start);
  EXPECT_THAT(start[0], HasSubstr("Buten.Fil は 3 番目のレコードから正しく読めません"));
  for (const char16_t* code : {u"101", u"200"}) {
    const size_t before = driver.boxes().size();
    driver.run([&] { box(u"HD_ButencB").SetFocus(); });
    SelectAll();
    Enter(code);
    const Lines told = ToldSince(before);
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_THAT(told[0], HasSubstr("部店コード " + u8(code) + " を確かめられません"));
    EXPECT_THAT(told[0], HasSubstr("Buten.Fil は 3 番目のレコードから正しく読めません"));
    EXPECT_THAT(told[0], ::testing::Not(HasSubstr("位置がずれて")));
    EXPECT_THAT(told[0], ::testing::Not(HasSubstr("正しくありません")));
    EXPECT_THAT(message(), ::testing::Not(HasSubstr("位置がずれて"))) << u8(code);
    EXPECT_EQ(focus_name(), "HD_ButencB");
  }
  const size_t before = driver.boxes().size();
  SelectAll();
  Enter(u"002");
  EXPECT_EQ(ToldSince(before), Lines{});
  EXPECT_EQ(text(u"HD_ButennB"), "大津");
}

INSTANTIATE_TEST_SUITE_P(
    ShiftedFiles, CodeFileDamagedInPlace,
    ::testing::Values(InPlaceCase{"NulInTheName",
                                  [](std::string& b) {
                                    b.replace(2 * BranchRecord::kLength + 4, 2, 2, '\0');
                                  }},
                      InPlaceCase{"StatusOverwritten",
                                  [](std::string& b) { b[2 * BranchRecord::kLength] = 'X'; }},
                      InPlaceCase{"StrayLineEnd",
                                  [](std::string& b) { b[2 * BranchRecord::kLength + 5] = '\n'; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The change file damaged as another program leaves it, at the start or while the first record
// is shown: each clerk step (the start, a move, a delete, an entry, a write) tells it in one box
// at most, never names a blank staff number, and nothing is written.
class ChangeFileDamaged : public ShiftedFiles,
                          public ::testing::WithParamInterface<qx::apps::test::DamageCase> {};

TEST_P(ChangeFileDamaged, EachStepTellsItOnceAtMost) {
  const qx::apps::test::DamageCase& c = GetParam();
  std::vector<Change> changes;
  for (int n = 1; n <= 30; ++n) changes.push_back(Numbered(n));
  WriteChanges(changes);
  const auto damage = [&] {
    std::string bytes = qx::testing::ReadBytes(folder / "Dervalt.Fil");
    c.damage(bytes, PersonnelRecord::kLength);
    qx::testing::WriteBytes(folder / "Dervalt.Fil", bytes);
  };
  if (!c.while_shown) damage();
  Start();
  EXPECT_LE(qx::apps::test::ToldOf(driver, 0, "Dervalt.Fil").size(), 1u)
      << ::testing::PrintToString(Prompts());
  if (c.while_shown) damage();
  qx::apps::test::StepsTellDamageOnce(driver, folder / "Dervalt.Fil");
}

INSTANTIATE_TEST_SUITE_P(ShiftedFiles, ChangeFileDamaged,
                         ::testing::ValuesIn(qx::apps::test::DamageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::personnel::test
