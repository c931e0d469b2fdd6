// A toolkit session driven headless, with the runtime's message module back to the standard one.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/prompts.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"

namespace qx::runtime::test {

inline std::string u8(std::u16string_view s) { return qx::text::to_utf8(s); }

class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest() {
    QX_SetMessageModule({});
    QX_Title = u"レンタルビデオ";
    QX_ErrText.clear();
    session.app().Path = u"C:\\KOBIX";
    session.app().Title = u"KOBIX";
  }
  ~RuntimeTest() override { QX_SetMessageModule({}); }

  // Runs program code as the toolkit runs a handler, answering the boxes it shows in turn.
  void Run(const std::function<void()>& fn, std::vector<int> answers = {}) {
    for (int a : answers) driver.answer_box(a);
    driver.run(fn);
  }
  // The prompts of the boxes shown so far, in UTF-8.
  std::vector<std::string> Prompts() const { return qx::testing::Prompts(driver); }

  qx::forms::Session session;
  qx::testing::Driver driver{session};
};

}  // namespace qx::runtime::test
