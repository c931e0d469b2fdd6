/*
 * Checks the slip number helpers and what an entry program does around its screens: guarding
 * against a second copy, reporting, finding its folder and showing help. The slip number checks
 * are tables of cases fed to a parameterized test. The others call the code inside a Driver's
 * `run`, with the answer to an expected box queued beforehand, and then read the recorded boxes or
 * the session's forms. Files live in temporary folders, so the tests share none of them.
 */
#include "apps/common/entry_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "apps/common/program_folder.h"
#include "apps/common/slip_number.h"
#include "platform/basic/variant.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "platform/winapi/posix_io.h"
#include "platform/winapi/winapi.h"

namespace qx::apps {
namespace {

namespace fs = std::filesystem;
using qx::basic::Variant;
using qx::runtime::ItemValue;
using qx::text::from_utf8;

// Builds an expected key from a 32-bit integer, the type SlipKey casts its result to.
ItemValue Long(std::int32_t n) { return Variant(n); }

// One typed value and the key it must give; `name` becomes the last part of the test's name, so it
// has to be unique and a valid identifier.
struct KeyCase {
  const char* name;
  ItemValue typed, key;
};
// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class SlipKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SlipKeys, ATypedNumberIsLookedUpByItsDigits) {
  EXPECT_EQ(SlipKey(GetParam().typed), GetParam().key);
}

// The cases stand on both sides of SlipKey's limits: nine digits are still converted, ten return
// early as typed. A sign is no digit, so "-5" never becomes a number, and a blank text is empty
// once trimmed, yet keeps its blanks in the result.
INSTANTIATE_TEST_SUITE_P(
    SlipNumber, SlipKeys,
    ::testing::Values(KeyCase{"LeadingZeros", ItemValue(u"000042"), Long(42)},
                      KeyCase{"BlanksAround", ItemValue(u" 42 "), Long(42)},
                      KeyCase{"NineDigits", ItemValue(u"999999999"), Long(999999999)},
                      KeyCase{"TenDigitsStayAsTyped", ItemValue(u"1234567890"),
                              ItemValue(u"1234567890")},
                      KeyCase{"LettersStayAsTyped", ItemValue(u"12A"), ItemValue(u"12A")},
                      KeyCase{"SignStaysAsTyped", ItemValue(u"-5"), ItemValue(u"-5")},
                      KeyCase{"BlankStaysAsTyped", ItemValue(u"  "), ItemValue(u"  ")},
                      KeyCase{"NullStaysNull", ItemValue::null(), ItemValue::null()}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// A value as a record or a variant may hold it, and the text a message must show for it.
struct TextCase {
  const char* name;
  ItemValue number;
  std::u16string text;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class SlipTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(SlipTexts, MessagesShowSixDigitsOrTheDamagedKeyAsItIs) {
  EXPECT_EQ(SlipNumberText(GetParam().number), GetParam().text);
}

// 42 is padded to 000042, while 1234567 keeps its seven digits, as the six zeros are a least width
// and not a cut. The last three cases take the other way out, where only the blanks around the
// text are removed: " -3 " gives "-3".
INSTANTIATE_TEST_SUITE_P(
    SlipNumber, SlipTexts,
    ::testing::Values(TextCase{"Number", Long(42), u"000042"},
                      TextCase{"StoredField", ItemValue(u"000042"), u"000042"},
                      TextCase{"WiderThanSix", Long(1234567), u"1234567"},
                      TextCase{"NegativeAsItIs", ItemValue(u" -3 "), u"-3"},
                      TextCase{"LettersAsTheyAre", ItemValue(u" 12x "), u"12x"},
                      TextCase{"WideCharactersAsTheyAre", ItemValue(u"１２ "), u"１２"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// A second copy ends, with a box that names the file the first copy holds (the folder's lock
// file, or the data file another folder reaches by a link) and says another copy uses it.
TEST(OneCopy, ASecondCopyEndsNamingTheFileTheFirstHoldsAndAnotherProgramRuns) {
  qx::testing::TempFolder temp{"one-copy"}, linked{"one-copy-linked"};
  qx::testing::WriteBytes(temp / "MefraCd.Fil", "");
  // The linked folder has no lock file of its own in use, so a copy started there can clash only
  // over the data file, reached through the link.
  fs::create_symlink(temp / "MefraCd.Fil", linked / "MefraCd.Fil");
  // Each case pairs the folder a second copy starts in with the path its box must name. For the
  // linked folder that is the link's path, not the file it points to.
  const struct {
    const fs::path folder;
    const fs::path in_use;
  } cases[] = {{temp.path(), temp / ".mefra.lock"}, {linked.path(), linked / "MefraCd.Fil"}};
  // Both locks stay in scope past the loop, so the first copy counts as running during each case.
  qx::winapi::InstanceLock first, other;
  EXPECT_NO_THROW(EndIfAnotherCopyRuns(first, temp.path(), "mefra", {{temp / "MefraCd.Fil"}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in_use.string());
    qx::forms::Session session;
    qx::testing::Driver d{session};
    // Queued before the run, since the box is shown while the call below is still under way.
    d.answer_box(qx::forms::vbOK);
    qx::winapi::InstanceLock second;
    bool ended = false;
    d.run([&] {
      // The program's end arrives as an exception; caught here, it becomes a flag to check and
      // does not leave the driver's run.
      try {
        EndIfAnotherCopyRuns(second, c.folder, "mefra", {{c.folder / "MefraCd.Fil"}});
      } catch (const qx::forms::ProgramEnd&) {
        ended = true;
      }
    });
    EXPECT_TRUE(ended);
    // An assertion that stops the test, as the lines after it index the first box.
    ASSERT_EQ(d.boxes().size(), 1u);
    EXPECT_NE(d.boxes()[0].box.prompt.find(u"ほかのコピーが"), std::u16string::npos);
    EXPECT_NE(d.boxes()[0].box.prompt.find(from_utf8(c.in_use.string()) +
                                           u" を使っているため、終了します"),
              std::u16string::npos);
  }
  // The same folder under another program name does not clash, even while the first copy still
  // holds its locks.
  EXPECT_NO_THROW(EndIfAnotherCopyRuns(other, temp.path(), "kobix"));
  // Once the first copy ended, the next one starts.
  first.Release();
  // A fresh lock shows that Release gave up both the folder's lock and the data file's.
  qx::winapi::InstanceLock next;
  EXPECT_NO_THROW(EndIfAnotherCopyRuns(next, temp.path(), "mefra", {{temp / "MefraCd.Fil"}}));
}

// Where no lock can be taken (the folder is gone), the program says why, naming the folder, and
// ends rather than run unguarded.
TEST(OneCopy, WithoutAnyLockTheProgramSaysWhyAndEnds) {
  qx::testing::TempFolder temp{"one-copy"};
  qx::forms::Session session;
  qx::testing::Driver d{session};
  d.answer_box(qx::forms::vbOK);
  qx::winapi::InstanceLock lock;
  bool ended = false;
  d.run([&] {
    try {
      // The folder "gone" is never created, so the lock file has nowhere to be made.
      EndIfAnotherCopyRuns(lock, temp.path() / "gone", "kobix");
    } catch (const qx::forms::ProgramEnd&) {
      ended = true;
    }
  });
  EXPECT_TRUE(ended);
  // Ending must not leave the lock object claiming to hold something.
  EXPECT_FALSE(lock.held());
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_NE(d.boxes()[0].box.prompt.find(from_utf8((temp.path() / "gone").string())),
            std::u16string::npos);
  // Why, in the box's language: the folder is gone.
  EXPECT_NE(d.boxes()[0].box.prompt.find(qx::winapi::system_reason(ENOENT)), std::u16string::npos);
  // The C library's own wording for the same error must not appear beside the translated reason.
  EXPECT_EQ(d.boxes()[0].box.prompt.find(from_utf8(std::strerror(ENOENT))), std::u16string::npos);
  EXPECT_EQ(d.boxes()[0].box.style, qx::forms::vbCritical);
}

TEST(ReportBoxes, AReportShowsWithTheWarningSignAndTheScreensTitle) {
  qx::forms::Session session;
  qx::testing::Driver d{session};
  d.answer_box(qx::forms::vbOK);
  // The call returns only once its box is answered, hence the OK queued above.
  d.run([] { ReportBox(u"ファイルが壊れています。", u"受注業務"); });
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes()[0].box.prompt, u"ファイルが壊れています。");
  EXPECT_EQ(d.boxes()[0].box.style, qx::forms::vbExclamation);
  EXPECT_EQ(d.boxes()[0].box.title, u"受注業務");
}

TEST(ProgramFolders, ANamedFolderIsMadeWholeAndKeptAsAppPath) {
  qx::forms::AppInfo app;
  // A relative name is taken from the current directory: "data" must come back as an absolute
  // path, and the same path must be stored in `app.Path`.
  const fs::path folder = UseProgramFolder(app, fs::path("data"));
  EXPECT_EQ(folder, fs::current_path() / "data");
  EXPECT_EQ(app.Path, from_utf8(folder.string()));
  EXPECT_EQ(PathIn(folder, u"MefraCd.Fil"), from_utf8((folder / "MefraCd.Fil").string()));
}

TEST(ProgramFolders, WithoutANameTheProgramsOwnFolderIsUsed) {
  qx::forms::AppInfo app;
  const fs::path folder = UseProgramFolder(app, std::nullopt);
  // The link /proc/self/exe leads to the running test binary, so its parent is the folder expected
  // when no name is given.
  EXPECT_EQ(folder, fs::read_symlink("/proc/self/exe").parent_path());
  EXPECT_EQ(app.Path, from_utf8(folder.string()));
}

// The help command opens the context the program names from the help file in its folder; the end
// closes that window again.
TEST(Help, TheProgramsContextOpensFromItsFolderAndTheEndClosesIt) {
  qx::testing::TempFolder temp{"help"};
  // The context number is part of the file name: 100 asks for AppOprtH-100.txt.
  std::ofstream(temp.path() / "AppOprtH-100.txt") << "Order entry\r\n";
  qx::forms::Session session;
  qx::testing::Driver d{session};
  qx::forms::Form& form = session.create_form(u"FR_Entry");
  // The owner form is shown first, as the help is opened and later closed on its behalf.
  d.run([&] { form.Show(); });
  d.run([&] { ShowHelp(form, temp.path(), 100); });
  qx::forms::Form* help = session.form(qx::winapi::kHelpFormName);
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->loaded());
  d.run([&] { QuitHelp(form); });
  // The session still owns the help form after the close, so the pointer can be asked whether it
  // is loaded.
  EXPECT_FALSE(help->loaded());
}

// A folder's name is its bytes: "a\\b" is not the folder b inside a, whose help is another's.
TEST(Help, AFolderWithABackslashInItsNameShowsItsOwnHelpNotItsSiblings) {
  qx::testing::TempFolder temp{"help"};
  std::filesystem::create_directories(temp.path() / "a" / "b");
  // On Linux a backslash is an ordinary character in a name, so this makes one folder beside `a`,
  // not a second path to `b`.
  std::filesystem::create_directories(temp.path() / "a\\b");
  std::ofstream(temp.path() / "a" / "b" / "AppOprtH-400.txt") << "sibling\r\n";
  // The first round has only the sibling's help and must end in a box; the second adds the
  // folder's own file and must show that one. The order matters, as the file written in the second
  // round stays on disk.
  for (const bool own : {false, true}) {
    if (own) std::ofstream(temp.path() / "a\\b" / "AppOprtH-400.txt") << "own\r\n";
    // A new session and driver each round, so no form or box of the first is counted in the
    // second.
    qx::forms::Session session;
    qx::testing::Driver d{session};
    qx::forms::Form& form = session.create_form(u"FR_Entry");
    d.run([&] { form.Show(); });
    // Only the round without a help file expects a box, so only that one queues an answer.
    if (!own) d.answer_box(qx::forms::vbOK);
    d.run([&] { ShowHelp(form, temp.path() / "a\\b", 400); });
    qx::forms::Form* help = session.form(qx::winapi::kHelpFormName);
    if (!own) {
      // Either outcome will do: the help form was never made, or it exists but is not loaded.
      EXPECT_TRUE(help == nullptr || !help->loaded()) << "the sibling's help is not this folder's";
      ASSERT_EQ(d.boxes().size(), 1u);
      EXPECT_EQ(d.boxes()[0].box.prompt,
                qx::winapi::no_help_file_text(from_utf8((temp.path() / "a\\b").string()),
                                              u"AppOprtH-400.txt"));
      continue;
    }
    ASSERT_NE(help, nullptr);
    // The text tells the two files apart, and the line end written after "own" is not part of what
    // is shown.
    EXPECT_EQ(help->get<qx::forms::TextBox>(u"TX_Help").Text(), u"own");
  }
}

}  // namespace
}  // namespace qx::apps
