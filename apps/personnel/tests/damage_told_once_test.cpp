// Damage in a file told once per clerk step, as what it is: the file stops at the first record
// it cannot read whole, a code past it cannot be checked, and no key or move tells it again.
#include <gmock/gmock.h>

#include <functional>
#include <ostream>
#include <string>

#include "apps/personnel/tests/program_fixture.h"

namespace qx::personnel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

Change Numbered(int n) {
  Change c = n % 2 ? kTransfer : kPromotion;
  c.syokuban = "00000" + std::to_string(10 + n);
  c.simei = "職員" + std::to_string(n);
  c.mongon_b = "以上";
  return c;
}

class DamageToldOnce : public DervaltOnFiles {
 protected:
  DamageToldOnce() : DervaltOnFiles("dervalt-damage") {
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  }
  // The boxes that tell (OK alone) since `before`, not the questions a key asks first.
  Lines ToldSince(size_t before) const {
    Lines out;
    for (size_t i = before; i < driver.boxes().size(); ++i)
      if ((driver.boxes()[i].box.style & 7) == fm::vbOKOnly)
        out.push_back(u8(driver.boxes()[i].box.prompt));
    return out;
  }
  // Those of them about the change file's damage.
  Lines DamageToldSince(size_t before) const {
    Lines out;
    for (const std::string& p : ToldSince(before))
      if (p.find("Dervalt.Fil") != std::string::npos) out.push_back(p);
    return out;
  }
  void Damage(const std::filesystem::path& file, const std::function<void(std::string&)>& how) {
    std::string bytes = qx::testing::ReadBytes(file);
    how(bytes);
    qx::testing::WriteBytes(file, bytes);
  }
};

// Branch 101 (the third record) damaged in place: the codes before it are taken, the code in it
// and those after it cannot be checked, and the box says the file cannot be read whole from
// there, not that the code is wrong nor that the records moved.
struct InPlaceCase {
  const char* name;
  void (*damage)(std::string& bytes);
};
void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

class CodeFileDamagedInPlace : public DamageToldOnce,
                               public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(CodeFileDamagedInPlace, ACodeFromTheDamageOnCannotBeChecked) {
  Damage(folder / "Buten.Fil", GetParam().damage);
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
    EXPECT_THAT(told[0], Not(HasSubstr("位置がずれて")));
    EXPECT_THAT(told[0], Not(HasSubstr("正しくありません")));
    EXPECT_THAT(message(), Not(HasSubstr("位置がずれて"))) << u8(code);
    EXPECT_EQ(focus_name(), "HD_ButencB");
  }
  const size_t before = driver.boxes().size();
  SelectAll();
  Enter(u"002");
  EXPECT_EQ(ToldSince(before), Lines{});
  EXPECT_EQ(text(u"HD_ButennB"), "大津");
}

INSTANTIATE_TEST_SUITE_P(
    DamageToldOnce, CodeFileDamagedInPlace,
    ::testing::Values(InPlaceCase{"NulInTheName",
                                  [](std::string& b) {
                                    b.replace(2 * BranchRecord::kLength + 4, 2, 2, '\0');
                                  }},
                      InPlaceCase{"StatusOverwritten",
                                  [](std::string& b) { b[2 * BranchRecord::kLength] = 'X'; }},
                      InPlaceCase{"StrayLineEnd",
                                  [](std::string& b) { b[2 * BranchRecord::kLength + 5] = '\n'; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The change file damaged in one of the ways another program leaves it, at the start or while the
// first record is shown: each clerk step (the start, a move, a delete) tells it in one box at
// most, the screen never shows a record it cannot read whole, and nothing is written.
struct StepCase {
  const char* name;
  void (*damage)(std::string& bytes);
  bool while_shown;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class ChangeFileDamaged : public DamageToldOnce, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ChangeFileDamaged, EachStepTellsItOnceAtMost) {
  const StepCase& c = GetParam();
  std::vector<Change> changes;
  for (int n = 1; n <= 30; ++n) changes.push_back(Numbered(n));
  WriteChanges(changes);
  if (!c.while_shown) Damage(folder / "Dervalt.Fil", c.damage);
  Start();
  EXPECT_LE(DamageToldSince(0).size(), 1u) << ::testing::PrintToString(Prompts());
  if (c.while_shown) Damage(folder / "Dervalt.Fil", c.damage);
  const std::string bytes = qx::testing::ReadBytes(folder / "Dervalt.Fil");
  for (int round = 0; round < 2; ++round)
    for (const auto& [key, shift] : std::vector<std::pair<int, int>>{{fm::VK_F7, 0},
                                                                     {fm::VK_F8, 0},
                                                                     {fm::VK_F6, 0},
                                                                     {fm::VK_F5, 0},
                                                                     {fm::VK_F7, 0},
                                                                     {'D', fm::CtrlMask},
                                                                     {fm::VK_RETURN, 0},
                                                                     {fm::VK_RETURN, 0},
                                                                     {fm::VK_F12, 0}}) {
      const size_t before = driver.boxes().size();
      driver.key(key, shift);
      EXPECT_LE(DamageToldSince(before).size(), 1u) << key << ::testing::PrintToString(Prompts());
      for (size_t i = before; i < driver.boxes().size(); ++i) {
        const std::string p = u8(driver.boxes()[i].box.prompt);
        EXPECT_THAT(p, Not(HasSubstr("番号 ）"))) << key;
        EXPECT_THAT(p, Not(HasSubstr("しました")));
      }
    }
  EXPECT_EQ(qx::testing::ReadBytes(folder / "Dervalt.Fil"), bytes);
}

std::string LfEnds(std::string b) {
  std::string out;
  for (char ch : b)
    if (ch != '\r') out += ch;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    DamageToldOnce, ChangeFileDamaged,
    ::testing::Values(
        StepCase{"LineEndsMadeLf", [](std::string& b) { b = LfEnds(b); }, false},
        StepCase{"LineEndsMadeLfWhileShown", [](std::string& b) { b = LfEnds(b); }, true},
        StepCase{"NulRunOverTwoRecords",
                 [](std::string& b) {
                   b.replace(PersonnelRecord::kLength + 100, PersonnelRecord::kLength,
                             PersonnelRecord::kLength, '\0');
                 },
                 false},
        StepCase{"NulRunOverTwoRecordsWhileShown",
                 [](std::string& b) {
                   b.replace(PersonnelRecord::kLength + 100, PersonnelRecord::kLength,
                             PersonnelRecord::kLength, '\0');
                 },
                 true},
        StepCase{"ByteAddedInTheFirst", [](std::string& b) { b.insert(40, 1, 'x'); }, false},
        StepCase{"ByteAddedInTheShownWhileShown", [](std::string& b) { b.insert(40, 1, 'x'); },
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::personnel::test
