// The test fixture of one entry screen (screen_form.h) and the check of a system error.
#pragma once

#include <functional>
#include <string>

#include "platform/forms/forms.h"
#include "runtime/runtime.h"
#include "runtime/tests/fixture.h"
#include "runtime/tests/screen_form.h"

namespace qx::runtime::test {

// A test on one screen.
class ScreenTest : public RuntimeTest {
 protected:
  explicit ScreenTest(const ScreenLayout& layout) : e(driver, layout) {}
  EntryForm e;
  ScreenBlock& s = e.screen;
};

// A system error shows its box and ends the program; `fn` must not go on after it.
inline void ExpectSystemError(qx::testing::Driver& d, const std::function<void()>& fn,
                              const std::string& prompt) {
  bool went_on = false;
  d.answer_box(qx::forms::vbOK);
  d.run([&] {
    fn();
    went_on = true;
  });
  ASSERT_FALSE(d.boxes().empty());
  EXPECT_EQ(u8(d.boxes().back().box.prompt), prompt);
  EXPECT_FALSE(went_on);
  EXPECT_TRUE(d.ended());
}

}  // namespace qx::runtime::test
