// Damage in the customer file told once per clerk step: the file stops at the first record it
// cannot read whole, and no key or move tells it again or names a blank customer.
#include <gmock/gmock.h>

#include <ostream>
#include <string>

#include "apps/common/tests/damage_steps.h"
#include "apps/customer/tests/program_fixture.h"

namespace qx::customer::test {
namespace {

class CustomerFileDamaged : public WalnuOnFiles,
                            public ::testing::WithParamInterface<qx::apps::test::DamageCase> {
 protected:
  CustomerFileDamaged() {
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  }
  void Damage() {
    std::string bytes = qx::testing::ReadBytes(folder / "WalnuCd.Fil");
    GetParam().damage(bytes, CustomerRecord::kLength);
    qx::testing::WriteBytes(folder / "WalnuCd.Fil", bytes);
  }
};

// At the start or while a customer is shown: each step (the start, a mode, a move, a delete, an
// entry, a write) tells the damage in one box at most, and nothing is written.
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
  EXPECT_LE(qx::apps::test::ToldOf(driver, 0, "WalnuCd.Fil").size(), 1u)
      << ::testing::PrintToString(Prompts());
  driver.key(fm::VK_F4);
  if (GetParam().while_shown) Damage();
  qx::apps::test::StepsTellDamageOnce(driver, folder / "WalnuCd.Fil");
}

INSTANTIATE_TEST_SUITE_P(DamageToldOnce, CustomerFileDamaged,
                         ::testing::ValuesIn(qx::apps::test::DamageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::customer::test
