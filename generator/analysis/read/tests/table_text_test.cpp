// The proof that a summary table is the tool's own text, over one table saved by other editors.
#include "generator/analysis/read/table_text.h"

#include <gtest/gtest.h>

#include <string>

#include "generator/analysis/testing/project_folder.h"

namespace qx::analysis {
namespace {

using testing::ProjectText;
using testing::Recoded;
using text::ustring;
using namespace std::string_literals;

// A table as the tool writes it, kana and kanji in its values and a comment.
constexpr const char* kTable =
    "* 受注入力の総括表\n"
    "Project = 受注\n"
    "MaxDetails = 12 6 0 0 1 1 12 0 0 0\n"
    "AppType = ﾃﾞｰﾀｴﾝﾄﾘ更新\n"
    "FontName = ＭＳ ゴシック\n"
    "TitleStr = \"受注入力\"\n"
    "Obj = HD_Code 3101 code 6 - A L N U - - N 1\n"
    "VObj = HV_備考 0202 name 10 - M L N N - - N 1\n"
    "Obj = BD_Price 2202 numb 7 - A R N 0 #,##0\"円\" - N 1\n";

// The same table without the lines whose values are known words: the encoding is told by the
// bytes alone.
constexpr const char* kTableWithoutKnownValues =
    "* 受注入力の総括表\n"
    "Project = 受注\n"
    "TitleStr = \"受注入力\"\n"
    "VObj = HV_備考 0202 name 10 - M L N N - - N 1\n"
    "Obj = BD_Price 2202 numb 7 - A R N 0 #,##0\"円\" - N 1\n";

std::string Cp932(const char* utf8) { return ProjectText(utf8); }

// One byte of no encoding put in the middle of the bytes.
std::string WithStrayByte(std::string bytes) {
  bytes.insert(bytes.size() / 2, "\xFF");
  return bytes;
}

TEST(ForeignEncoding, NamesTheEncodingAnotherEditorSavedTheTableIn) {
  for (const char* table : {kTable, kTableWithoutKnownValues}) {
    SCOPED_TRACE(table == kTable ? "with AppType and FontName" : "without known values");
    const std::string cp932 = Cp932(table);
    const struct {
      const char* name;
      std::string bytes;
      ustring encoding;
    } cases[] = {
        {"CP932", cp932, u""},
        {"UTF-8", Recoded(cp932, "UTF-8"), u"UTF-8"},
        {"UTF-8 with a stray byte", WithStrayByte(Recoded(cp932, "UTF-8")), u"UTF-8"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + Recoded(cp932, "UTF-8"), u"UTF-8 (BOM 付き)"},
        {"UTF-16LE with its mark", "\xFF\xFE" + Recoded(cp932, "UTF-16LE"), u"UTF-16"},
        {"UTF-16BE with its mark", "\xFE\xFF" + Recoded(cp932, "UTF-16BE"), u"UTF-16"},
        {"UTF-16LE", Recoded(cp932, "UTF-16LE"), u"UTF-16 (BOM なし)"},
        {"UTF-16BE", Recoded(cp932, "UTF-16BE"), u"UTF-16 (BOM なし)"},
        {"ISO-2022-JP", Recoded(cp932, "ISO-2022-JP-3"), u"ISO-2022-JP"},
    };
    for (const auto& c : cases)
      EXPECT_EQ(text::to_utf8(ForeignEncoding(c.bytes)), text::to_utf8(c.encoding)) << c.name;
  }
  // EUC-JP reads as CP932 characters too: the known values tell it, or the bytes that form none.
  EXPECT_EQ(ForeignEncoding(Recoded(Cp932(kTable), "EUC-JP")), u"EUC-JP");
  EXPECT_EQ(ForeignEncoding(WithStrayByte(Recoded(Cp932(kTable), "EUC-JP"))), u"EUC-JP");
}

// Either value alone tells the encoding, in whichever of them it is read right.
TEST(ForeignEncoding, TheAppTypeOrTheFontNameAloneTellsIt) {
  for (const char* line : {"AppType = ﾃﾞｰﾀ照会\n", "AppType ﾃﾞｰﾀ更新\n", "FontName = ＭＳ 明朝\n",
                           "FontName ＭＳ ゴシック\n"}) {
    SCOPED_TRACE(line);
    const std::string cp932 = Cp932(line);
    EXPECT_EQ(ForeignEncoding(cp932), u"");
    EXPECT_EQ(ForeignEncoding(Recoded(cp932, "EUC-JP")), u"EUC-JP");
    EXPECT_EQ(ForeignEncoding(Recoded(cp932, "UTF-8")), u"UTF-8");
  }
}

// Kana and kanji of CP932 whose bytes happen to be well-formed UTF-8 too are CP932: the bytes
// form CP932 characters throughout, the known values read right in it.
TEST(ForeignEncoding, ACp932TableThatIsValidUtf8TooIsCp932) {
  const char* tables[] = {
      "TitleStr = \"遘男\"\nVObj = HV_狄剖 0202 name 10 - M L N N - - N 1\n",
      "Obj = BD_Price 2202 numb 7 - A R N 0 #,##0\"ﾃ院\" - N 1\n* 莅措 笨輝\n",
      "FontName = 遘男\nTitleStr = \"莅措\"\n",
  };
  for (const char* table : tables) {
    SCOPED_TRACE(table);
    const std::string bytes = Cp932(table);
    ASSERT_NO_THROW(Recoded(bytes, "UTF-16LE", "UTF-8")) << "the case is no valid UTF-8";
    EXPECT_EQ(ForeignEncoding(bytes), u"");
  }
  // A lone lead byte of CP932 in an ASCII table is CP932's to name, in its column.
  EXPECT_EQ(ForeignEncoding(Cp932(kTable) + "Obj = HD_Name 2202 name 20 - M L N \x81 - - N 1\r\n"),
            u"");
  EXPECT_EQ(ForeignEncoding("Obj = HD_Name 2202 name 20 - M L N \x81 - - N 1\r\n"), u"");
}

TEST(LineFormFault, NamesTheLineEndsOrTheControlCharacter) {
  const std::string cp932 = Cp932(kTable);
  std::string lf = cp932, cr_only = cp932, lf_cr;
  std::erase(lf, '\r');
  std::erase(cr_only, '\n');
  for (const char b : lf) lf_cr += b == '\n' ? std::string("\n\r") : std::string(1, b);
  const struct {
    const char* name;
    std::string bytes;
    ustring fault;
  } cases[] = {
      {"CR LF", cp932, u""},
      {"LF", lf, u""},
      {"tab", "Height\t= 300\r\n", u""},
      {"CR only", cr_only, u" の 1 行目の終わりが CR だけで、CR LF ではありません。"},
      {"LF CR", lf_cr, u" の行の終わりが LF CR で、CR LF ではありません。"},
      {"a lone CR", "Project = A\r\nHeight = 3\r00\r\n",
       u" の 2 行目の終わりが CR だけで、CR LF ではありません。"},
      {"NUL", "Project = A\r\nHeight = 300\0\r\n"s, u" の 2 行目に制御文字 (0x00) があります。"},
      {"escape", "Project = A\r\n\r\n\x1B[0m\r\n", u" の 3 行目に制御文字 (0x1B) があります。"},
      {"DEL", "Height = 3\x7F\r\n", u" の 1 行目に制御文字 (0x7F) があります。"},
      {"^Z inside", "Height = 3\x1A\r\nProject = A\r\n",
       u" の 1 行目に制御文字 (0x1A) があります。"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text::to_utf8(LineFormFault(c.bytes)), text::to_utf8(c.fault)) << c.name;
}

TEST(WithoutEndOfFileMark, EndsTheTableAtATrailingControlZ) {
  const struct {
    std::string bytes, content;
  } cases[] = {
      {"A\r\n\x1A", "A\r\n"},
      {"A\r\n\x1A\x1A", "A\r\n"},
      {"A\x1A\r\n", "A"},
      {"A\r\n", "A\r\n"},
      {"A\x1A"
       "B\r\n",
       "A\x1A"
       "B\r\n"},  // inside, it is a control character
      {"\x1A", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutEndOfFileMark(c.bytes), c.content) << c.bytes;
}

}  // namespace
}  // namespace qx::analysis
