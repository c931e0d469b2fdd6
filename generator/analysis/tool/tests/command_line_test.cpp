// The kinds of start the tool's command line selects.
#include <gtest/gtest.h>

#include "generator/analysis/tool/command_line.h"

namespace qx::analysis {
namespace {

// An option counts only with a blank behind it: "/tool" alone stays an interactive start with
// "/tool" as its argument, while "/tool " selects Tool with an empty argument. Upper and lower
// case select the same option.
TEST(ReadCommandLine, SelectsTheStartAndTheProject) {
  using K = StartKind;
  struct Case {
    ustring command;
    K kind;
    // Only the Make rows expect batch. The interactive rows expect omit_info although no /omitinf
    // was given; after an option it must be asked for.
    bool batch, external, add_in, omit_info;
    ustring argument;
  };
  // A closed pair of quotes is taken off the argument, a lone quote gives an empty one, and an
  // opening quote without its end stays: "\"a.vbp" is kept as written.
  const Case cases[] = {
      {u"", K::Interactive, false, false, false, true, u""},
      {u"  C:\\VB\\Sales  ", K::Interactive, false, false, false, true, u"C:\\VB\\Sales"},
      {u"/tool", K::Interactive, false, false, false, true, u"/tool"},  // no blank: no option
      {u"/make C:\\p\\a.vbp", K::Make, true, true, false, false, u"C:\\p\\a.vbp"},
      {u"/MAKE ", K::Make, true, true, false, false, u""},
      {u"/tool /OMITINF \"C:\\my p\\a.vbp\"", K::Tool, false, true, false, true,
       u"C:\\my p\\a.vbp"},
      {u"/tool C:\\p\\a.vbp", K::Tool, false, true, false, false, u"C:\\p\\a.vbp"},
      {u"/tool ", K::Tool, false, true, false, false, u""},
      {u"/Tovb   a.vbp  ", K::ToVb, false, true, false, false, u"a.vbp"},
      {u"/adin /omitinf  a.vbp", K::AddIn, false, true, true, true, u"a.vbp"},
      {u"/tool /omitinf", K::Tool, false, true, false, false, u"/omitinf"},  // needs its blank
      {u"/tool \"a.vbp", K::Tool, false, true, false, false, u"\"a.vbp"},
      {u"/tool \"", K::Tool, false, true, false, false, u""},
      {u"/tool \"\"", K::Tool, false, true, false, false, u""},
  };
  for (const Case& c : cases) {
    const StartCommand s = ReadCommandLine(c.command);
    SCOPED_TRACE(text::to_utf8(c.command));
    EXPECT_EQ(s.Kind, c.kind);
    EXPECT_EQ(s.BatchMode, c.batch);
    EXPECT_EQ(s.ExternalStart, c.external);
    EXPECT_EQ(s.AddInStart, c.add_in);
    EXPECT_EQ(s.OmitInfo, c.omit_info);
    EXPECT_EQ(s.Argument, c.argument);
  }
}

// A single argument that begins with an option and a blank is already a whole command and passes
// unchanged. Otherwise an argument with a blank in it is quoted before the joining, so "/makefile
// x", which only resembles an option, comes out quoted.
TEST(CommandFromArguments, TakesAWholeCommandGivenAsOneArgument) {
  struct Case {
    std::vector<ustring> args;
    ustring command;
  };
  // A lone "/make" gains a trailing blank, because ReadCommandLine would otherwise take it for an
  // interactive argument.
  const Case cases[] = {
      {{}, u""},
      {{u"/make /tmp/x/P.vbp"}, u"/make /tmp/x/P.vbp"},
      {{u"/MAKE /omitinf /tmp/my p/P.vbp"}, u"/MAKE /omitinf /tmp/my p/P.vbp"},
      {{u"/tool /tmp/x/P.vbp"}, u"/tool /tmp/x/P.vbp"},
      {{u"/omitinf /tmp/x"}, u"/omitinf /tmp/x"},
      {{u"/make /omitinf", u"/tmp/my p/P.vbp"}, u"/make /omitinf \"/tmp/my p/P.vbp\""},
      {{u"/make", u"/tmp/x/P.vbp"}, u"/make /tmp/x/P.vbp"},
      {{u"/make"}, u"/make "},
      {{u"/tool", u"/tmp/my p/P.vbp"}, u"/tool \"/tmp/my p/P.vbp\""},
      // A folder with a blank in its name stays one quoted argument.
      {{u"/tmp/my p"}, u"\"/tmp/my p\""},
      {{u"/makefile x"}, u"\"/makefile x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string() : text::to_utf8(c.args[0]));
    EXPECT_EQ(CommandFromArguments(c.args), c.command);
    EXPECT_EQ(ReadCommandLine(CommandFromArguments(c.args)).Kind, ReadCommandLine(c.command).Kind);
  }
}

}  // namespace
}  // namespace qx::analysis
