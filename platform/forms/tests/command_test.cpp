// The command line a program reads as the Basic `Command`.
#include <gtest/gtest.h>

#include "platform/forms/forms.h"

namespace qx::forms {
namespace {

// Checks how an argument list becomes one command string: parts are joined by single blanks, an
// argument holding a blank gets quotes, and an empty list gives an empty string.
TEST(JoinCommand, JoinsArgumentsAndQuotesOnesWithBlanks) {
  struct Case {
    std::vector<ustring> args;
    ustring command;
  };
  const Case cases[] = {
      {{}, u""},
      {{u"/make"}, u"/make"},
      {{u"/tool", u"/home/u/p/Order.vbp"}, u"/tool /home/u/p/Order.vbp"},
      {{u"/tovb", u"/home/u/my proj/Order.vbp"}, u"/tovb \"/home/u/my proj/Order.vbp\""},
      {{u"/tool", u"/omitinf", u"プロジェクト 1.vbp"}, u"/tool /omitinf \"プロジェクト 1.vbp\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinCommand(c.args), c.command) << text::to_utf8(c.command);
}

}  // namespace
}  // namespace qx::forms
