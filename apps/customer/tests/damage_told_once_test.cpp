// Damage in the customer file told once per clerk step: the file stops at the first record it
// cannot read whole, and no key or move tells it again or names a blank customer.
#include <gmock/gmock.h>

#include <ostream>
#include <string>

#include "apps/customer/tests/program_fixture.h"

namespace qx::customer::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct StepCase {
  const char* name;
  void (*damage)(std::string& bytes);
  bool while_shown;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class CustomerFileDamaged : public WalnuOnFiles, public ::testing::WithParamInterface<StepCase> {
 protected:
  CustomerFileDamaged() {
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  }
  void Damage() {
    std::string bytes = qx::testing::ReadBytes(folder / "WalnuCd.Fil");
    GetParam().damage(bytes);
    qx::testing::WriteBytes(folder / "WalnuCd.Fil", bytes);
  }
  // The boxes since `before` that tell (OK alone) of the customer file's damage.
  Lines DamageToldSince(size_t before) const {
    Lines out;
    for (size_t i = before; i < driver.boxes().size(); ++i) {
      const std::string p = u8(driver.boxes()[i].box.prompt);
      if ((driver.boxes()[i].box.style & 7) == fm::vbOKOnly &&
          p.find("WalnuCd.Fil") != std::string::npos)
        out.push_back(p);
    }
    return out;
  }
};

// At the start or while a customer is shown: each step (the start, a mode, a move, a delete)
// tells the damage in one box at most, and nothing is written.
TEST_P(CustomerFileDamaged, EachStepTellsItOnceAtMost) {
  std::vector<Customer> customers;
  for (int n = 1; n <= 30; ++n) {
    Customer c = kAoki;
    c.code = "0" + std::to_string(100 + n);
    c.name = "顧客" + std::to_string(n);
    customers.push_back(c);
  }
  WriteCustomers(customers);
  if (!GetParam().while_shown) Damage();
  Start();
  EXPECT_LE(DamageToldSince(0).size(), 1u) << ::testing::PrintToString(Prompts());
  driver.key(fm::VK_F4);
  if (GetParam().while_shown) Damage();
  const std::string bytes = qx::testing::ReadBytes(folder / "WalnuCd.Fil");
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
        EXPECT_THAT(p, Not(HasSubstr("コード ）"))) << key;
        EXPECT_THAT(p, Not(HasSubstr("しました")));
      }
    }
  EXPECT_EQ(qx::testing::ReadBytes(folder / "WalnuCd.Fil"), bytes);
}

std::string LfEnds(const std::string& b) {
  std::string out;
  for (char ch : b)
    if (ch != '\r') out += ch;
  return out;
}

void NulRun(std::string& b) {
  b.replace(CustomerRecord::kLength + 100, CustomerRecord::kLength, CustomerRecord::kLength, '\0');
}

INSTANTIATE_TEST_SUITE_P(
    DamageToldOnce, CustomerFileDamaged,
    ::testing::Values(
        StepCase{"LineEndsMadeLf", [](std::string& b) { b = LfEnds(b); }, false},
        StepCase{"LineEndsMadeLfWhileShown", [](std::string& b) { b = LfEnds(b); }, true},
        StepCase{"NulRunOverTwoRecords", NulRun, false},
        StepCase{"NulRunOverTwoRecordsWhileShown", NulRun, true},
        StepCase{"ByteAddedInTheFirst", [](std::string& b) { b.insert(40, 1, 'x'); }, false},
        StepCase{"ByteAddedInTheShownWhileShown", [](std::string& b) { b.insert(40, 1, 'x'); },
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::customer::test
