// The one reader of the tool's input files.
#include "generator/analysis/read/read_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/tests/support.h"

namespace qx::analysis {
namespace {

namespace fs = std::filesystem;
using qx::testing::TempFolder;
using qx::testing::WriteBytes;
using text::ustring;

TEST(ReadText, LinesEndAtCrLfOrLf) {
  TempFolder temp("qx_files");
  const struct {
    const char* name;
    std::string bytes;
    std::vector<ustring> lines;
  } cases[] = {
      {"crlf", "a\r\nb\r\n", {u"a", u"b"}},
      {"lf, last line without end", "a\nb", {u"a", u"b"}},
      {"empty file", "", {}},
      {"empty lines kept", "a\r\n\r\n\n", {u"a", u"", u""}},
      {"a lone cr stays in its line", "a\rb\r\n", {u"a\rb"}},
      {"a cr at the very end stays", "a\r", {u"a\r"}},
      {"cp932", "\x8e\xf3\x92\x8d\r\nZ:\\p\r\n", {u"受注", u"Z:\\p"}},
  };
  for (const auto& c : cases) {
    WriteBytes(temp / "t.txt", c.bytes);
    const auto lines = ReadTextLines(temp / "t.txt");
    ASSERT_TRUE(lines) << c.name;
    EXPECT_EQ(*lines, c.lines) << c.name;
  }
  ustring reason;
  EXPECT_FALSE(ReadTextLines(temp / "none.txt", &reason));
  EXPECT_FALSE(reason.empty());
}

// A FIFO in a file's place would hold the run until someone writes to it; a folder or a device
// is no text either. Each is refused at once, saying why.
TEST(ReadText, AnythingButARegularFileIsRefusedWithoutWaiting) {
  TempFolder temp("qx_read");
  ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0600), 0);
  fs::create_directory(temp / "folder");
  const struct {
    fs::path path;
    ustring reason;
  } cases[] = {
      {temp / "fifo", u"通常のファイルではありません。"},
      {temp / "folder", u"ファイルではなくフォルダです。"},
      {"/dev/null", u"通常のファイルではありません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    ustring reason;
    EXPECT_FALSE(ReadTextLines(c.path, &reason));
    EXPECT_EQ(reason, c.reason);
    reason.clear();
    EXPECT_FALSE(ReadByteLines(c.path, &reason));
    EXPECT_EQ(reason, c.reason);
    reason.clear();
    EXPECT_EQ(OpenForReading(c.path, &reason), -1);
    EXPECT_EQ(reason, c.reason);
  }
}

}  // namespace
}  // namespace qx::analysis
