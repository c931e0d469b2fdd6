// The small shared routines: type names, option classes, the token cutter, file-name parts and
// the pre-check column of a main-screen row.
#include <gtest/gtest.h>

#include "generator/analysis/testing/recording_screen.h"
#include "generator/analysis/tool/helpers.h"
#include "platform/testing/driver.h"
#include "runtime/runtime.h"

namespace qx::analysis {
namespace {

using text::to_utf8;

// Each input goes through both directions. Blanks are trimmed only for the comparison: a text
// without a match comes back as given, so " numb " keeps its blanks on the way to a code.
TEST(TypeNames, TranslateExactlyAfterTrimming) {
  struct Case {
    ustring in, to_name, to_code;
  };
  const Case cases[] = {
      {u" numb ", u"数値", u" numb "},     {u"NUMB", u"NUMB", u"NUMB"},  // case-sensitive
      {u"memo", u"メモ", u"memo"},         {u"数値02", u"数値02", u"numb"},
      {u"メモ02", u"メモ02", u"メモ02"},  // only 1 and 01 for memo
      {u" コード1", u" コード1", u"code"}, {u"符数1", u"符数1", u"符数1"},
      {u"時刻", u"時刻", u"time"},         {u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypeCodeToName(c.in), c.to_name) << to_utf8(c.in);
    EXPECT_EQ(TypeNameToCode(c.in), c.to_code) << to_utf8(c.in);
  }
}

// The whole class name has to match, so a trailing digit is enough to fail it.
TEST(IsOptionClass, KnowsTheTwoOptionClassesInAnyCase) {
  EXPECT_TRUE(IsOptionClass(u"OptionButton"));
  EXPECT_TRUE(IsOptionClass(u"ssoption"));
  EXPECT_FALSE(IsOptionClass(u"CheckBox"));
  EXPECT_FALSE(IsOptionClass(u"OptionButton1"));
}

TEST(TrailCommaCut, RemovesOneTrailingComma) {
  EXPECT_EQ(TrailCommaCut(u"a,b,,"), u"a,b,");
  EXPECT_EQ(TrailCommaCut(u"a,b"), u"a,b");
  EXPECT_EQ(TrailCommaCut(u","), u"");
  EXPECT_EQ(TrailCommaCut(u""), u"");
}

// Only a dot after the last backslash starts an extension. A name that ends in its dot loses the
// dot but has an empty extension, and a name that begins with its only dot leaves nothing before
// it.
TEST(FileNameParts, SplitAtTheLastBackslashAndDot) {
  struct Case {
    ustring path, name, no_ext, ext;
  };
  const Case cases[] = {
      {u"C:\\VB\\Sales\\Order.vbp", u"Order.vbp", u"C:\\VB\\Sales\\Order", u"vbp"},
      {u"Order.tar.gz", u"Order.tar.gz", u"Order.tar", u"gz"},
      {u"C:\\v1.2\\README", u"README", u"C:\\v1.2\\README", u""},  // the dot is a folder's
      {u"C:\\p\\", u"", u"C:\\p\\", u""},
      {u"name.", u"name.", u"name", u""},
      {u".frm", u".frm", u"", u"frm"},
      {u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameGet(c.path), c.name) << to_utf8(c.path);
    EXPECT_EQ(PathNoExt(c.path), c.no_ext) << to_utf8(c.path);
    EXPECT_EQ(FileExtGet(c.path), c.ext) << to_utf8(c.path);
  }
}

TEST(IncomingPath, GivesHostPathsTheirWindowsText) {
  // The middle member is the folder that relative paths start from: ../a.vbp leaves /srv/work for
  // /srv and becomes Z:\srv\a.vbp. Paths that already have a drive or a share name pass unchanged.
  const winapi::PathRules rules{{}, "/srv/work", {}};
  struct Case {
    ustring in, out;
  };
  const Case cases[] = {
      {u"/home/u/p/Order.vbp", u"Z:\\home\\u\\p\\Order.vbp"},
      {u"/home/u/p\\Order.vbp", u"Z:\\home\\u\\p\\Order.vbp"},  // folder\file
      {u"p\\a.vbp", u"Z:\\srv\\work\\p\\a.vbp"},
      {u"../a.vbp", u"Z:\\srv\\a.vbp"},
      {u"c:\\vb\\a.vbp", u"c:\\vb\\a.vbp"},
      {u"\\\\srv\\share\\a.vbp", u"\\\\srv\\share\\a.vbp"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(IncomingPath(rules, c.in), c.out) << to_utf8(c.in);
}

// The token ends at the first blank and the whole run of blanks after it is dropped, so the next
// call starts on a token. The last token therefore needs a blank behind it as well, or it is not
// cut.
TEST(SmrGetPrm, CutsBlankTerminatedTokens) {
  struct Case {
    ustring rest, token, rest_after;
  };
  const Case cases[] = {
      {u"HD_A   0000  code ", u"HD_A", u"0000  code "},
      {u"last ", u"last", u""},
      {u"nothing", u"", u"nothing"},  // no blank: the rest stays
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    // The old value shows that a call which finds no blank empties the token and does not leave it
    // as it was.
    ustring token = u"old", rest = c.rest;
    SmrGetPrm(token, rest);
    EXPECT_EQ(token, c.token) << to_utf8(c.rest);
    EXPECT_EQ(rest, c.rest_after) << to_utf8(c.rest);
  }
}

// The error ends the program from inside the call, so it runs under the driver with the answer to
// its box queued first. Neither argument has been changed by then.
TEST(SmrGetPrm, ALeadingBlankIsTheToolsSystemError) {
  forms::Session s;
  qx::testing::Driver d(s);
  d.answer_box(forms::vbOK);
  ustring token = u"old", rest = u" x ";
  d.run([&] { SmrGetPrm(token, rest); });
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes()[0].box.prompt, runtime::SysErrorText(u"SmrGetPrm に", 311));
  EXPECT_TRUE(d.ended());
  EXPECT_EQ(token, u"old");
  EXPECT_EQ(rest, u" x ");
}

// A row is found by its prefix and abbreviation joined with an underscore. A matching row with a
// Null column answers N, while the empty text means that no row matched.
TEST(ItemFlagGet, AnswersThePreCheckColumnOfTheMatchingRow) {
  testing::RecordingScreen screen;
  EXPECT_EQ(ItemFlagGet(screen, u"HD_A"), u"");  // no row in use

  auto row = [](ustring_view prefix, ustring_view abbr, ustring_view pre_check) {
    Row r = testing::RecordingScreen::MakeRow({prefix, abbr});
    // An empty argument stands for a Null column here, not for an empty text in it.
    r[kPreCheck] = pre_check.empty() ? ItemValue::null() : ItemValue(pre_check);
    return r;
  };
  // The third row also matches hd_CODE but carries I, so the answer F shows that the search stops
  // at the first.
  screen.rows = {row(u"HD", u"Code", u"F"), row(u"BD", u"Name", u""), row(u"hd", u"code", u"I")};
  EXPECT_EQ(ItemFlagGet(screen, u"hd_CODE"), u"F");  // the first match, case-blind
  EXPECT_EQ(ItemFlagGet(screen, u"BD_Name"), u"N");  // Null column
  EXPECT_EQ(ItemFlagGet(screen, u"TL_Code"), u"");
}

}  // namespace
}  // namespace qx::analysis
