#include "platform/winapi/winapi.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/winapi/posix_io.h"

namespace qx::winapi {
namespace {

using namespace qx::forms;
using qx::testing::Driver;
using qx::testing::Lines;

// Each test gets a fresh session with one form already shown. Members are built in the order
// written, so the session must come before the driver, and the form before the controls that are
// added to it.
struct WinApi : ::testing::Test {
  Session s;
  Driver d{s};
  Form& f = s.create_form(u"F");
  TextBox& a = f.add<TextBox>(u"A");
  CommandButton& exec = f.add<CommandButton>(u"CM_Execute");
  CommandButton& cancel = f.add<CommandButton>(u"CM_Cancel");
  ComboBox& combo = f.add<ComboBox>(u"HD_Combo");
  MenuItem& title = f.add_menu(u"MN_Oprt", u"操作(&O&ｿ)");
  MenuItem& entry = f.add_menu(u"MN_Execute", u"登録／実行(&E&ﾄ)", &title, {VK_F12, 0});

  void SetUp() override {
    s.app().Title = u"T";
    exec.Caption(u"実行(&X&ﾄ)");
    cancel.Caption(u"取消(&C&ﾄ)");
    combo.AddItem(u"一");
    combo.AddItem(u"二");
    // Showing the form logs events of its own. They are cleared so that a test's expected log
    // starts with the first thing the test does. Keys sent afterwards arrive at A, as the KeyUp
    // and KeyDown lines of the access key test show.
    d.run([&] { f.Show(); });
    d.clear_log();
  }
};

TEST_F(WinApi, ButtonClickMessageRunsOnlyClickBeforeAnyFocusDelivery) {
  // SetFocus comes first here, yet its LostFocus and GotFocus are logged last: they wait until the
  // handler has ended. The click sent by message runs inside the SendMessageA call, which is why
  // it stands before "sent".
  entry.on_click = [&] {
    exec.SetFocus();
    SendMessageA(exec.hwnd(), BM_CLICK, 0, 0);
    s.note("sent");
  };
  d.menu(entry);
  EXPECT_EQ(d.log(), (Lines{"Click MN_Oprt", "Click MN_Execute", "Click CM_Execute", "sent",
                            "LostFocus A", "GotFocus CM_Execute"}));
  d.clear_log();
  exec.Enabled(false);
  // ModelApi hands the message on without looking at Enabled, so this also pins down that
  // send_click itself ignores a disabled button.
  d.run([&] { SendMessageA(exec.hwnd(), BM_CLICK, 0, 0); });
  EXPECT_TRUE(d.log_of({"Click"}).empty());
}

TEST_F(WinApi, ComboDroppedStateFollowsItsList) {
  // The click drops the list and F4 closes it. The second F4 drops it again so that the pick has
  // an open list to choose from, and picking closes it.
  d.click(combo);
  EXPECT_EQ(SendMessageA(combo.hwnd(), CB_GETDROPPEDSTATE, 0, 0), 1);
  d.key(VK_F4);
  EXPECT_EQ(SendMessageA(combo.hwnd(), CB_GETDROPPEDSTATE, 0, 0), 0);
  d.key(VK_F4).pick(combo, 1);
  EXPECT_EQ(SendMessageA(combo.hwnd(), CB_GETDROPPEDSTATE, 0, 0), 0);
  EXPECT_EQ(combo.ListIndex(), 1);
  // A text box has no list, so the same message answers 0 instead of treating the control as a
  // combo box.
  EXPECT_EQ(SendMessageA(a.hwnd(), CB_GETDROPPEDSTATE, 0, 0), 0);
}

TEST_F(WinApi, CompositionReadingComesFromTheFrontEndInTwoCalls) {
  long length = -1;
  std::string bytes;
  // The reading is fetched from within the Change event that the composed text causes. The first
  // call passes length 0 and only learns the size; the second passes that size and fills the
  // buffer.
  a.on_change = [&] {
    long ctx = ImmGetContext(f.hwnd());
    ASSERT_NE(ctx, 0);
    length = ImmGetCompositionStringA(ctx, GCS_RESULTREADSTR, bytes, 0);
    ImmGetCompositionStringA(ctx, GCS_RESULTREADSTR, bytes, length);
    EXPECT_EQ(ImmReleaseContext(f.hwnd(), ctx), 1);
  };
  d.ime(u"山", u"ﾔﾏ");
  // The length counts CP932 bytes, not characters of the composed text. Each half-width katakana
  // takes one byte, so the two of them give 2.
  EXPECT_EQ(length, 2);
  EXPECT_EQ(text::from_cp932(bytes), u"ﾔﾏ");
  EXPECT_EQ(a.Text(), u"山");
}

TEST_F(WinApi, AltAccessKeyOfARegisteredButtonPressesItUntilPurged) {
  CspPurgeFilterReq(f.hwnd());
  CspAddAltKeyCode(f.hwnd(), exec.hwnd(), 2);
  CspAddAltKeyCode(f.hwnd(), cancel.hwnd(), 2);
  d.key('C', AltMask);
  // 67 is the key code of C and 4 is AltMask. There is no KeyDown line because the filter consumed
  // the key press, but the release still reaches A.
  EXPECT_EQ(d.log(), (Lines{"Key 67 4", "Click CM_Cancel", "KeyUp A 67 4"}));
  d.clear_log();
  cancel.Enabled(false);  // a disabled button is not pressed: the key goes on
  d.key('C', AltMask);
  EXPECT_EQ(d.log_of({"Click", "KeyDown"}), (Lines{"KeyDown A 67 4"}));
  d.clear_log();
  // The purge drops both buttons of the form. Alt+X would otherwise press CM_Execute, which is
  // still enabled and has X in its caption; now the key reaches A.
  CspPurgeFilterReq(f.hwnd());
  d.key('X', AltMask);
  EXPECT_EQ(d.log_of({"Click", "KeyDown"}), (Lines{"KeyDown A 88 4"}));
}

// A folder of help files for one test.
struct HelpFolder {
  qx::testing::TempFolder temp{"qx_winapi_help"};
  // Refers to what temp provides, so temp has to stay declared above it.
  const std::filesystem::path& dir = temp.path();
  ustring path(std::string_view name) const {
    // Joins with a backslash, as programs do, so that a lookup has to go through the path rule.
    // The write method below uses the host's own path instead.
    return text::from_utf8(dir.string()) + u"\\" + text::from_utf8(name);
  }
  void write(const std::string& name, std::string_view bytes) const {
    qx::testing::WriteBytes(dir / name, bytes);
  }
};

TEST(WinApiHelp, AContextsTextLiesBesideItsHelpFile) {
  // The last extension is dropped in either case and "-context.txt" is added. A dot in a folder
  // name is not an extension: "dir.v2\Help" keeps its folder whole and gives "dir.v2\Help-3.txt".
  const struct {
    ustring_view help;
    long context;
    ustring_view text;
  } cases[] = {
      {u"C:\\Kobix\\AppOprtH.hlp", 200, u"C:\\Kobix\\AppOprtH-200.txt"},
      {u"/opt/kobix/AppOprtH.hlp", 7, u"/opt/kobix/AppOprtH-7.txt"},
      {u"AppOprtH.HLP", 200, u"AppOprtH-200.txt"},
      {u"dir.v2\\Help", 3, u"dir.v2\\Help-3.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(help_text_file(c.help, c.context), c.text);
}

TEST_F(WinApi, HelpShowsTheEnginesFileOrTheContextsTextOrSaysPlainlyThatNoneIsInstalled) {
  HelpFolder folder;
  // The two names differ by more than case: this one has "orpt" where the text file below has
  // "oprt". A request for AppOrpTH.hlp therefore finds an engine's file, while AppOprtH.hlp finds
  // only a text.
  folder.write("apporpth.hlp", "x");
  folder.write("appoprth-200.txt", "\xEF\xBB\xBF操作法\n\n1. 顧客コード\tF6\r\n");
  // The engine's own file: its front end shows it.
  EXPECT_EQ(WinHelpA(f.hwnd(), folder.path("AppOrpTH.hlp"), HELP_CONTEXT, 200), 1);
  ASSERT_EQ(d.helps().size(), 1u);
  EXPECT_EQ(d.helps()[0].second, 200);
  // The engine's file went to the front end, so no help window of the session's own was made.
  EXPECT_EQ(s.form(kHelpFormName), nullptr);

  // No engine's file: the context's text, in a window of its own.
  d.run([&] { EXPECT_EQ(WinHelpA(f.hwnd(), folder.path("AppOprtH.hlp"), HELP_CONTEXT, 200), 1); });
  Form* help = s.form(kHelpFormName);
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->Visible());
  EXPECT_EQ(s.ActiveForm(), help);
  EXPECT_EQ(help->Caption(), u"T ヘルプ");
  // The byte order mark and the final line end are gone, and a lone line feed has become CR LF.
  // The tab became three spaces: "1. " takes 3 columns and the five wide characters 10, so 3 more
  // reach column 16.
  EXPECT_EQ(help->get<TextBox>(u"TX_Help").Text(), u"操作法\r\n\r\n1. 顧客コード   F6");
  EXPECT_TRUE(help->get<TextBox>(u"TX_Help").Locked());
  EXPECT_TRUE(d.boxes().empty());
  // Still the one request from the engine's file above: a text shown in the window is not passed
  // to the front end as well.
  EXPECT_EQ(d.helps().size(), 1u);

  // The program's close asks the engine to quit: the window goes.
  d.run([&] { EXPECT_EQ(WinHelpA(f.hwnd(), u"Dummy", HELP_QUIT, 0), 1); });
  EXPECT_FALSE(help->loaded());
  EXPECT_EQ(s.ActiveForm(), &f);

  // Neither: a plain box names the text the user can put there and the folder it was looked for
  // in, as this machine names them.
  d.answer_box(vbOK);
  d.run([&] { EXPECT_EQ(WinHelpA(f.hwnd(), folder.path("None.hlp"), HELP_CONTEXT, 200), 0); });
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes()[0].box.prompt, u"ヘルプがインストールされていません。（フォルダ " +
                                         text::from_utf8(folder.dir.string()) +
                                         u" にヘルプの文書 None-200.txt がありません）");
  EXPECT_EQ(d.boxes()[0].box.title, u"T");
  EXPECT_EQ(d.boxes()[0].box.style, vbOKOnly);
}

// A help text that is there but cannot be shown gets a box that says so and why, naming it and its
// folder; it is never said to be missing. Nothing waits: a FIFO in its place waits for no writer,
// and a text far larger than any help (a gigabyte, or a file of the kernel's that says size 0 and
// never ends) is not read.
TEST_F(WinApi, AHelpTextThatIsThereButCannotBeShownIsNamedWithWhy) {
  HelpFolder folder;
  ASSERT_EQ(::mkfifo((folder.dir / "Fifo-1.txt").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.dir / "Folder-1.txt");
  {
    const int fd =
        ::open((folder.dir / "Huge-1.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 1LL << 30), 0);  // sparse: no disk taken
    ::close(fd);
  }
  std::filesystem::create_symlink("/proc/self/pagemap", folder.dir / "Kernel-1.txt");
  // Read from its start, the process's memory fails as a damaged disk would, whoever reads it.
  std::filesystem::create_symlink("/proc/self/mem", folder.dir / "Failing-1.txt");
  // The link itself exists but its target does not, so the text counts as missing and not as
  // unreadable.
  std::filesystem::create_symlink("Nowhere-1.txt", folder.dir / "Dangling-1.txt");
  // Just above the limit, in plain bytes; just at it is still a help.
  folder.write("Over-1.txt", std::string(1024 * 1024 + 1, 'a'));
  folder.write("At-1.txt", std::string(1024 * 1024, 'a'));
  const ustring too_large = system_reason(EFBIG) + u"。ヘルプの文書は 1024 KB までです";
  // A case named Fifo asks for Fifo.hlp with context 1, which leads to Fifo-1.txt. No .hlp file is
  // written, so the text is what gets looked for each time.
  const struct {
    const char* name;
    ustring why;  // empty: missing
  } cases[] = {
      {"Fifo", u"通常のファイルではありません"},
      {"Folder", u"通常のファイルではありません"},
      {"Huge", too_large},
      {"Kernel", too_large},
      {"Over", too_large},
      {"Failing", system_reason(EIO)},
      {"Dangling", u""},
      {"None", u""},
  };
  const ustring dir = text::from_utf8(folder.dir.string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes pile up over the cases, so each case checks for exactly one more than before.
    const size_t boxes = d.boxes().size();
    d.answer_box(vbOK);
    d.run([&] {
      EXPECT_EQ(WinHelpA(f.hwnd(), folder.path(std::string(c.name) + ".hlp"), HELP_CONTEXT, 1), 0);
    });
    ASSERT_EQ(d.boxes().size(), boxes + 1);
    const ustring file = text::from_utf8(c.name) + u"-1.txt";
    EXPECT_EQ(d.boxes().back().box.prompt,
              c.why.empty() ? u"ヘルプがインストールされていません。（フォルダ " + dir +
                                  u" にヘルプの文書 " + file + u" がありません）"
                            : u"ヘルプの文書を読むことができません。（フォルダ " + dir +
                                  u" のヘルプの文書 " + file + u": " + c.why + u"）");
    EXPECT_EQ(s.form(kHelpFormName), nullptr);
  }
  // The text that can be shown comes last, since its window would break the checks above that no
  // help form exists.
  d.run([&] { EXPECT_EQ(WinHelpA(f.hwnd(), folder.path("At.hlp"), HELP_CONTEXT, 1), 1); });
  ASSERT_NE(s.form(kHelpFormName), nullptr);
  EXPECT_TRUE(s.form(kHelpFormName)->Visible());
}

// A text the user may not read (mode 000) is named as such, with the system's reason.
TEST_F(WinApi, AHelpTextTheUserMayNotReadIsNamedAsSuch) {
  if (::geteuid() == 0) GTEST_SKIP() << "needs a user other than root: root reads a 000 file";
  HelpFolder folder;
  folder.write("Closed-1.txt", "操作法");
  ASSERT_EQ(::chmod((folder.dir / "Closed-1.txt").c_str(), 0), 0);
  d.answer_box(vbOK);
  d.run([&] { EXPECT_EQ(WinHelpA(f.hwnd(), folder.path("Closed.hlp"), HELP_CONTEXT, 1), 0); });
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes()[0].box.prompt, u"ヘルプの文書を読むことができません。（フォルダ " +
                                         text::from_utf8(folder.dir.string()) +
                                         u" のヘルプの文書 Closed-1.txt: " + system_reason(EACCES) +
                                         u"）");
  EXPECT_EQ(s.form(kHelpFormName), nullptr);
}

TEST_F(WinApi, HelpFilesAreFoundByThePathRuleWithFoldersMatchedWithoutCase) {
  HelpFolder folder;
  std::filesystem::create_directories(folder.dir / "manual" / "jp");
  folder.write("manual/jp/apporpth.hlp", "x");
  // These are two folders only where the file system tells case apart. On one that does not, the
  // ambiguous case below would have a single match.
  std::filesystem::create_directories(folder.dir / "twice");
  std::filesystem::create_directories(folder.dir / "TWICE");
  folder.write("twice/a.hlp", "x");
  // The same folder as a program sees it through a drive letter: Z: stands for the root of the
  // host's file system.
  const ustring z = u"Z:" + text::from_utf8(folder.dir.string());
  const struct {
    ustring help;
    bool found;
  } cases[] = {
      {folder.path("MANUAL\\Jp\\AppOrpTH.hlp"), true},  // a host path with "\" between parts
      {z + u"\\Manual\\JP\\APPORPTH.HLP", true},
      {folder.path("MANUAL\\en\\AppOrpTH.hlp"), false},
      {folder.path("Twice\\a.hlp"), false},  // two folders match without case: neither is taken
  };
  for (const auto& c : cases) {
    const size_t helps = d.helps().size();
    // A file that is not found has no text beside it either, so a box opens and needs its answer
    // ready. A found file opens none.
    if (!c.found) d.answer_box(vbOK);
    d.run([&] { EXPECT_EQ(WinHelpA(f.hwnd(), c.help, HELP_CONTEXT, 1), c.found ? 1 : 0); });
    EXPECT_EQ(d.helps().size(), helps + (c.found ? 1 : 0)) << text::to_utf8(c.help);
  }
}

TEST_F(WinApi, HelpWindowScrollsByTheKeysAndClosesOnEnterOrEsc) {
  HelpFolder folder;
  std::string lines;
  for (int i = 1; i <= 60; ++i) lines += "line " + std::to_string(i) + "\n";
  folder.write("Long-5.txt", lines);
  const auto open = [&] {
    d.run([&] { WinHelpA(f.hwnd(), folder.path("Long.hlp"), HELP_CONTEXT, 5); });
  };
  open();
  Form& help = *s.form(kHelpFormName);
  auto& box = help.get<TextBox>(u"TX_Help");
  auto& bar = help.get<VScrollBar>(u"VS_Help");
  const int page = bar.LargeChange();
  ASSERT_GT(page, 5);
  EXPECT_EQ(bar.Max(), 60 - page);
  // Scrolling changes the text held by the box, which begins with the topmost visible line.
  // Reading up to the first carriage return therefore tells the position.
  const auto first = [&] { return text::to_utf8(box.Text().substr(0, box.Text().find(u'\r'))); };
  // The steps build on each other. With a page of 20 the top lines are 2, 22, 21, 41, 41, 21, 1,
  // 1: Down at the end and Up at the top leave the position alone.
  const struct {
    int key;
    int first_line;
  } steps[] = {
      {VK_DOWN, 2},         {VK_NEXT, 2 + page},       {VK_UP, 1 + page}, {VK_END, 61 - page},
      {VK_DOWN, 61 - page}, {VK_PRIOR, 61 - 2 * page}, {VK_HOME, 1},      {VK_UP, 1},
  };
  for (const auto& step : steps) {
    d.key(step.key);
    EXPECT_EQ(first(), "line " + std::to_string(step.first_line)) << "after key " << step.key;
  }
  d.scroll(bar, 10);
  EXPECT_EQ(first(), "line 11");
  d.key(VK_ESCAPE);
  EXPECT_FALSE(help.loaded());
  EXPECT_EQ(s.ActiveForm(), &f);
  // Shown again, it starts at the top; Enter closes it too.
  open();
  EXPECT_EQ(first(), "line 1");
  d.key(VK_RETURN);
  EXPECT_FALSE(help.loaded());
}

TEST_F(WinApi, RecordingDoubleNotesEveryCallAndPassesItOn) {
  // Takes the API in use as its inner one before it is put in use itself, so calls go on to that
  // one and not back to the recorder.
  RecordingApi rec(&api());
  ScopedApi use(rec);
  CspPurgeFilterReq(f.hwnd());
  CspAddAltKeyCode(f.hwnd(), exec.hwnd(), 2);
  d.key('X', AltMask);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"CspPurgeFilterReq " + std::to_string(f.hwnd()),
                                                 "CspAddAltKeyCode " + std::to_string(f.hwnd()) +
                                                     " " + std::to_string(exec.hwnd()) + " 2"}));
  EXPECT_EQ(d.log_of({"Click"}), (Lines{"Click CM_Execute"}));

  // With no inner API the recorder answers by itself. Nested scopes end in reverse order, so use2
  // puts rec back before use restores what was there first.
  RecordingApi alone;
  ScopedApi use2(alone);
  alone.reading = "abc";
  std::string buf;
  // Three bytes are reported from the prepared reading. The context 5 belongs to no window, which
  // does not matter without an inner API.
  EXPECT_EQ(ImmGetCompositionStringA(5, GCS_RESULTREADSTR, buf, 0), 3);
  EXPECT_EQ(WinHelpA(1, u"x.hlp", HELP_CONTEXT, 7), 0);
  // The line holds the window, the file, the command and the data in that order; the 1 before the
  // 7 is HELP_CONTEXT.
  EXPECT_EQ(alone.calls.back(), "WinHelpA 1 x.hlp 1 7");
}

}  // namespace
}  // namespace qx::winapi
