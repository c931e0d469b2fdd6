// Gorvina's run through the headless driver, on throwaway trees: the refusals, the three
// questions, the full removal, a stop from the progress window and its closing from outside.
#include "removal/flow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/tests/form_checks.h"
#include "platform/testing/driver.h"
#include "platform/testing/odd_names.h"
#include "removal/tests/tree.h"

namespace qx::removal {
namespace {

namespace fm = qx::forms;
namespace fs = std::filesystem;
using testing::Tree;

// Captions and prompts are compared as UTF-8 so that a mismatch prints as readable text.
std::string u8(text::ustring_view s) { return text::to_utf8(s); }

// Keeps the order of the removal's own list, which the stop test needs to tell the files already
// gone from those still to go. Windows and System entries are left out, since they are never files
// on disk here.
std::vector<std::string> InstallNames() {
  std::vector<std::string> names;
  for (const ListedFile& f : RemoveFileListEntries(Product::Zornika))
    if (f.folder == ListFolder::Install) names.push_back(f.name);
  return names;
}

// The name a listed file has on disk here: the lists meet names without regard to case.
std::string OnDisk(const std::string& name) {
  // The list's spelling differs from this one in case alone, so a full run that clears the folder
  // proves the case-blind match.
  if (name == "Mefracd.fil") return "MefraCd.Fil";
  // Whatever case the list uses, the marker is written in the spelling that the refusal tests
  // delete and replace.
  if (SameNameNoCase(name, "ZORNIKA.ini")) return "ZORNIKA.ini";
  return name;
}

// Fires at each pending-events pass of the removal (the driver moves its clock there), and on
// the given pass during which the progress window is up does what a user would do to it.
class DuringRemoval {
 public:
  // The timer sits on a form of its own, so it can be armed before the flow and its windows exist.
  // Its handler keeps a pointer to this object, which therefore has to outlive the run.
  DuringRemoval(fm::Session& s, std::function<void(fm::Form& progress)> act, int pass = 3) {
    fm::Form& f = s.create_form(u"TestClock");
    auto& timer = f.add<fm::Timer>(u"tmClock");
    // Equal to the step `FlowTest` gives `advance_in_do_events`, so the timer comes due once at
    // each pass.
    timer.Interval(1);
    // The layer runs a copy of the handler: the count lives here.
    timer.on_timer = [this, &s, act = std::move(act), pass] {
      // Looked up afresh at each tick, because the progress window is created in the middle of the
      // run.
      fm::Form* progress = s.form(u"frmCopy");

      // The order of the tests matters: the count goes up only while the window is visible, so
      // earlier ticks are not counted. Comparing for equality makes the action happen once, by
      // default at the third visible tick.
      if (!progress || !progress->Visible() || ++seen_ != pass) return;
      act(*progress);
    };
    f.Load();
  }

 private:
  int seen_ = 0;
};

// Holds one throwaway tree, one session and one flow for each test. A test lays out the tree,
// queues its answers, starts the flow and then inspects the boxes, the windows and the files that
// are left.
class FlowTest : public ::testing::Test {
 protected:
  FlowTest() { driver.advance_in_do_events(1); }

  // An installed copy: the marker, every listed file (one in other letter case), the help
  // index, one file of the user's, and the menu group beside another program's entry.
  void Install(bool users_file = true) {
    // The marker comes with the list, because the settings file is one of the listed entries.
    for (const std::string& name : InstallNames()) Tree::Write(tree.install / OnDisk(name));
    // Written apart from the listed names; a full run has to remove it too, or the folder would
    // hold more than the user's file.
    Tree::Write(tree.install / "Appoprth.gid");
    if (users_file) Tree::Write(tree.install / "my-notes.txt");
    fs::create_directories(group());
    for (const MenuEntry& e : StartMenuEntries(Product::Zornika))
      Tree::Write(group() / e.file_name);
    // Lies beside the group folder and not in it, so it shows whether the removal keeps to its own
    // group.
    Tree::Write(tree.apps / "another-program.desktop");
  }
  fs::path group() const { return tree.apps / StartMenuFolderName(Product::Zornika); }

  void Start(std::string argument) {
    // The flow stays in a member so that its windows can still be examined after the run. Box
    // answers have to be queued before this call, because the flow asks its questions inside it.
    flow = std::make_unique<RemovalFlow>(session, std::move(argument));
    driver.run([&] { flow->Start(); });
  }
  void StartOnInstall() { Start(tree.install.string()); }
  // Answers are used up in the order the boxes appear, information boxes included, so a test lists
  // one for each box it expects.
  void Answer(std::initializer_list<int> answers) {
    for (int a : answers) driver.answer_box(a);
  }

  std::vector<std::string> Prompts() const {
    std::vector<std::string> out;
    for (const auto& b : driver.boxes()) out.push_back(u8(b.box.prompt));
    return out;
  }
  std::vector<std::string> Texts(const std::vector<Box>& boxes) const {
    std::vector<std::string> out;
    for (const Box& b : boxes) out.push_back(u8(b.text));
    return out;
  }
  // Every box carries its own title, icon and buttons.
  void ExpectBoxes(const std::vector<Box>& boxes) const {
    // Whole lists are compared, so a missing, extra or misplaced box fails here with both
    // sequences printed.
    EXPECT_EQ(Prompts(), Texts(boxes));
    // A failed EXPECT does not end the function, so the loop stops at the shorter list to keep
    // both indexes in range.
    for (size_t i = 0; i < std::min(boxes.size(), driver.boxes().size()); ++i) {
      EXPECT_EQ(driver.boxes()[i].box.style, boxes[i].style) << i;
      EXPECT_EQ(u8(driver.boxes()[i].box.title), u8(boxes[i].title)) << i;
    }
  }
  // What of the installed copy is still there.
  bool AllInstalledThere() const {
    // Covers the listed files and the menu entries; the help index and the user's file are not
    // looked at.
    for (const std::string& name : InstallNames())
      if (!Tree::There(tree.install / OnDisk(name))) return false;
    for (const MenuEntry& e : StartMenuEntries(Product::Zornika))
      if (!Tree::There(group() / e.file_name)) return false;
    return true;
  }
  fm::PictureBox& bar() const { return flow->progress().get<fm::PictureBox>(u"picStatus"); }

  // The order of these members matters: the driver is built on the session, and the flow, declared
  // after both, is destroyed before them.
  Tree tree;
  fm::Session session;
  qx::testing::Driver driver{session};
  std::unique_ptr<RemovalFlow> flow;
  const ustring title = RemovalTitle(Product::Zornika);
  const ustring product = ProductName(Product::Zornika);
};

// An empty argument ends the run silently, unlike a folder that was named and refused, which gets
// a box.
TEST_F(FlowTest, NoArgumentEndsAtOnceWithNoWindowAndNoBox) {
  Start("");
  EXPECT_TRUE(driver.ended());
  EXPECT_TRUE(driver.boxes().empty());
  EXPECT_FALSE(flow->backdrop().Visible());
}

struct Refusal {
  const char* name;
  // Runs on a complete installed copy, so each case spoils one thing and the refusal can have no
  // other cause.
  std::function<std::string(Tree&)> prepare;  // answers the argument
};
// GoogleTest finds this overload by the argument's type; without it a failure would print the
// struct as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusedFolder : public FlowTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedFolder, ShowsTheMissingFileBoxAndRemovesNothing) {
  Install();
  const std::string argument = GetParam().prepare(tree);
  driver.answer_box(fm::vbOK);
  Start(argument);
  // Each refused folder gets the same box, whatever the reason. Its title names no product, since
  // no folder was accepted to tell the product from.
  ExpectBoxes({NoMarkerBox()});
  EXPECT_EQ(u8(driver.boxes()[0].box.title), "ｱﾝｲﾝｽﾄｰﾙ");
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(flow->backdrop().Visible());
  // One listed file and one menu entry stand for the copy here; the marker itself cannot be
  // checked, because some cases remove or replace it.
  EXPECT_TRUE(Tree::There(tree.install / "Kobixcd.fil"));
  EXPECT_TRUE(Tree::There(group() / "uninstall.desktop"));
}

const Refusal kRefusals[] = {
    {"NoMarker",
     [](Tree& t) {
       fs::remove(t.install / "ZORNIKA.ini");
       return t.install.string();
     }},
    {"MarkerIsAFolder",
     [](Tree& t) {
       fs::remove(t.install / "ZORNIKA.ini");
       fs::create_directory(t.install / "ZORNIKA.ini");
       return t.install.string();
     }},
    {"MarkerIsALink",
     [](Tree& t) {
       // The link leads to a real regular file, so the refusal can come only from the marker being
       // a link.
       fs::remove(t.install / "ZORNIKA.ini");
       Tree::Write(t.root / "elsewhere.ini");
       fs::create_symlink(t.root / "elsewhere.ini", t.install / "ZORNIKA.ini");
       return t.install.string();
     }},
    {"RootFolder", [](Tree&) { return std::string("/"); }},
    {"HomeFolder",
     [](Tree& t) {
       // With a marker inside, the home folder would pass the marker test, so the refusal rests on
       // its being a protected folder.
       Tree::Write(t.home / "ZORNIKA.ini");
       return t.home.string();
     }},
    {"MissingFolder", [](Tree& t) { return (t.root / "nowhere").string(); }},
};
INSTANTIATE_TEST_SUITE_P(Folders, RefusedFolder, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is the zero-based number of the question that gets the No; the questions before it
// get Yes.
class NoToAQuestion : public FlowTest, public ::testing::WithParamInterface<int> {};

// Enter answers No: No is each question's default button.
TEST_P(NoToAQuestion, RemovesNothingAndEnds) {
  Install();
  const int question = GetParam();
  for (int i = 0; i < question; ++i) driver.answer_box(fm::vbYes);
  driver.answer_box(fm::vbNo);
  // A No to the second question brings one more box, the request to close the applications first,
  // and that box needs its own OK.
  if (question == 1) driver.answer_box(fm::vbOK);
  StartOnInstall();

  std::vector<Box> expected = {StartQuestionBox(product, title), AppsClosedQuestionBox(title),
                               ReallyRemoveQuestionBox(product, title)};
  // Cuts the list to the questions that were reached. For question 1, three boxes shrink to two,
  // and the close-apps box then makes three again; for question 2 nothing is cut.
  expected.resize(question + 1);
  if (question == 1) expected.push_back(CloseAppsFirstBox(product, title));
  ExpectBoxes(expected);
  // Stops at the refused question, so the OK box that follows question 1 is not held to the
  // default-button rule.
  for (int i = 0; i <= question; ++i)
    EXPECT_EQ(driver.boxes()[i].box.style & fm::vbDefaultButton2, fm::vbDefaultButton2) << i;
  EXPECT_TRUE(driver.ended());
  EXPECT_TRUE(AllInstalledThere());
  EXPECT_FALSE(flow->progress().loaded());
}
INSTANTIATE_TEST_SUITE_P(
    Questions, NoToAQuestion, ::testing::Values(0, 1, 2), [](const auto& info) {
      return std::string(info.param == 0 ? "Start" : info.param == 1 ? "AppsClosed" : "Really");
    });

TEST_F(FlowTest, AFullRunRemovesTheListedFilesAndTheMenuAndKeepsTheUsersFile) {
  Install();
  // Three Yes answers for the questions, then one OK for the folder that could not go and one for
  // the completion box.
  Answer({fm::vbYes, fm::vbYes, fm::vbYes, fm::vbOK, fm::vbOK});
  StartOnInstall();

  ExpectBoxes({StartQuestionBox(product, title), AppsClosedQuestionBox(title),
               ReallyRemoveQuestionBox(product, title),
               FolderNotRemovedBox(text::from_utf8(tree.install.string()), title),
               CompletedBox(product, title)});
  // The path has to begin right after the 13 bytes of the leading word and its blank, and " の削除"
  // has to follow it directly, so a trailing "/" in the path would fail.
  EXPECT_EQ(u8(driver.boxes()[3].box.prompt).find(tree.install.string() + " の削除"),
            std::string("フォルダ ").size());
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(tree.install)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"my-notes.txt"});
  EXPECT_FALSE(Tree::There(group()));
  EXPECT_TRUE(Tree::There(tree.apps / "another-program.desktop"));
  EXPECT_TRUE(driver.ended());
  EXPECT_TRUE(fs::is_empty(tree.home)) << "nothing is made outside the copy";

  // The progress window as the run left it: its title, the last file, the bar emptied.
  EXPECT_EQ(u8(flow->progress().Caption()), u8(title));
  EXPECT_EQ(u8(flow->progress().get<fm::Label>(u"StatusDlg").Caption()), u8(kStatusText));
  // The label still names the last file shown, although that file is gone by now.
  EXPECT_EQ(u8(flow->progress().get<fm::Label>(u"lblDestFile").Caption()),
            tree.install.string() + "/zornikas_batch");
  // Stops the test here if nothing was ever drawn, since the next lines read through the result.
  ASSERT_TRUE(bar().Progress());
  // By the rule in `ProgressPercent` a fraction of 0 reads "1%", so this text stands for the
  // separate empty state and not for a bar that merely ran down to 0.
  EXPECT_EQ(u8(bar().Progress()->text), "0%");
  EXPECT_EQ(bar().Progress()->filled, 0.0);
  EXPECT_EQ(bar().ForeColor(), 0x808000);
}

// A folder whose name is not UTF-8, beside the folder a UTF-8 reading with replacement makes of
// it ("inst\xFF" and "inst\uFFFD"), each an installed copy: the one the command line names goes,
// the other is not touched, and the boxes and the progress window show the name's escape.
class OddInstallFolder : public FlowTest,
                         public ::testing::WithParamInterface<qx::testing::OddName> {};

TEST_P(OddInstallFolder, RemovesTheNamedCopyAndNeverItsTwin) {
  const qx::testing::OddName& n = GetParam();
  const auto install_at = [](const fs::path& dir) {
    fs::create_directories(dir);
    // The folder's own path goes into each file, so the two copies differ in content and a mix-up
    // shows in the byte comparison.
    for (const std::string& name : InstallNames())
      Tree::Write(dir / OnDisk(name), "copy in " + dir.native());
    Tree::Write(dir / "my-notes.txt", "kept");
  };
  const fs::path named = tree.root / n.bytes;
  install_at(named);
  // The twin's name can have several parts, so the snapshot starts at its first one and takes in
  // whatever lies below. A name without a twin gives an empty path.
  const fs::path twin_top = n.twin.empty() ? fs::path() : tree.root / *fs::path(n.twin).begin();
  if (!n.twin.empty()) install_at(tree.root / n.twin);
  const auto twin_before = qx::testing::TreeBytes(twin_top);

  // The name goes in through the program's arguments and comes back from `InstallFolderArgument`,
  // so its raw bytes are tested on the whole way from the command line to the removal.
  qx::testing::GiveArguments(session.app(), {named.native()});
  Answer({fm::vbYes, fm::vbYes, fm::vbYes, fm::vbOK, fm::vbOK});
  Start(InstallFolderArgument(session.app()));

  const ustring shown = text::from_utf8(tree.root.path().native()) + u"/" + n.shown;
  ExpectBoxes({StartQuestionBox(product, title), AppsClosedQuestionBox(title),
               ReallyRemoveQuestionBox(product, title), FolderNotRemovedBox(shown, title),
               CompletedBox(product, title)});
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(named)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"my-notes.txt"});
  if (!n.twin.empty()) {
    EXPECT_EQ(qx::testing::TreeBytes(twin_top), twin_before) << "the twin was touched";
  }
  EXPECT_EQ(u8(text::escaped(flow->progress().get<fm::Label>(u"lblDestFile").Caption())),
            u8(shown) + "/zornikas_batch");
}
INSTANTIATE_TEST_SUITE_P(Names, OddInstallFolder, ::testing::ValuesIn(qx::testing::OddNames()),
                         qx::testing::OddNameCase());

TEST_F(FlowTest, WithoutFilesOfTheUsersTheFolderGoesToo) {
  Install(false);
  // One answer fewer than in the full run: with the folder gone there is no box about it.
  Answer({fm::vbYes, fm::vbYes, fm::vbYes, fm::vbOK});
  StartOnInstall();
  ExpectBoxes({StartQuestionBox(product, title), AppsClosedQuestionBox(title),
               ReallyRemoveQuestionBox(product, title), CompletedBox(product, title)});
  EXPECT_FALSE(Tree::There(tree.install));
}

TEST_F(FlowTest, AGroupFolderThatKeepsOtherFilesGetsItsBox) {
  Install(false);
  // The group folder is removed only when empty, so one unlisted file keeps it. The install folder
  // holds nothing extra here, which leaves the group's box as the fourth.
  Tree::Write(group() / "added-by-hand.desktop");
  Answer({fm::vbYes, fm::vbYes, fm::vbYes, fm::vbOK, fm::vbOK});
  StartOnInstall();
  // Has to be fatal, because the next check reads the box at index 3.
  ASSERT_EQ(driver.boxes().size(), 5u);
  EXPECT_EQ(u8(driver.boxes()[3].box.prompt),
            u8(GroupNotRemovedBox(GroupName(Product::Zornika), title).text));
  EXPECT_TRUE(Tree::There(group() / "added-by-hand.desktop"));
  EXPECT_FALSE(Tree::There(group() / "uninstall.desktop"));
}

TEST_F(FlowTest, TheBackdropFillsTheScreenWithTheProductsTilesTitleAndLogo) {
  Install();
  // A No to the first question ends the run early, with the backdrop already built and still there
  // to be measured.
  Answer({fm::vbNo});
  StartOnInstall();
  fm::Form& f = flow->backdrop();
  EXPECT_EQ(f.Width(), session.ScreenWidth());
  EXPECT_EQ(f.Height(), session.ScreenHeight());
  EXPECT_EQ(u8(f.Caption()), "");
  auto& main = f.get<fm::Label>(u"MainLabel", 0);
  auto& shadow = f.get<fm::Label>(u"MainLabel", 1);
  EXPECT_EQ(u8(main.Caption()), u8(title));
  // The second label is the title's shadow, set 30 twips right and down, which is 2 pixels at 15
  // twips each.
  EXPECT_EQ(shadow.Left() - main.Left(), 30);
  EXPECT_EQ(shadow.Top() - main.Top(), 30);
  EXPECT_EQ(shadow.ForeColor(), 0);
  // 1024 x 768 pixels: 15360 / 3615 + 2 columns, 8064 / 915 + 1 rows.
  const auto tiles = f.array(u"ZornikaWall");
  // Both divisions drop the remainder: 4 + 2 = 6 columns and 8 + 1 = 9 rows, 54 tiles in all.
  ASSERT_EQ(tiles.size(), 6u * 9u);
  // With six tiles to a row, index 7 is the second tile of row 1: its left is 3615 - 1807 = 1808.
  EXPECT_EQ(tiles[7]->Left(), 3615 - 3615 / 2);  // row 1 shifted left by half a tile
  EXPECT_EQ(tiles[7]->Top(), 915);
  EXPECT_FALSE(f.get<fm::Image>(u"QuellorWall", 0).Visible());
  EXPECT_FALSE(f.get<fm::Image>(u"LogoSecond").Visible());
  auto& logo = f.get<fm::Image>(u"LogoMain");
  EXPECT_EQ(logo.Top() + logo.Height(), static_cast<int>(session.ScreenHeight() * 0.95));
  EXPECT_TRUE(session.pictures().Has(static_cast<fm::Image*>(tiles[0])->Picture()));
  EXPECT_TRUE(session.pictures().Has(logo.Picture()));
}

TEST_F(FlowTest, QuellorsBackdropShowsItsOwnTilesAndBothLogos) {
  // The marker alone is enough: the folder check asks for no other file, and the No ends the run
  // before anything is removed.
  Tree::Write(tree.install / "QUELLOR.ini");
  Answer({fm::vbNo});
  StartOnInstall();
  EXPECT_EQ(u8(driver.boxes()[0].box.title), u8(RemovalTitle(Product::Quellor)));
  fm::Form& f = flow->backdrop();
  EXPECT_FALSE(f.get<fm::Image>(u"ZornikaWall", 0).Visible());
  // The same 6 by 9 grid as the other product's wallpaper.
  EXPECT_EQ(f.array(u"QuellorWall").size(), 54u);
  auto& logo = f.get<fm::Image>(u"LogoMain");
  auto& second = f.get<fm::Image>(u"LogoSecond");
  EXPECT_TRUE(second.Visible());
  // The first logo has to end before the second one begins, so the two cannot overlap.
  EXPECT_LT(logo.Left() + logo.Width(), second.Left());
}

// Both windows of a run, as the user meets them while the files go, hold every control wholly
// inside; the wallpaper's tiles run past the backdrop's edges by design.
class EachProduct : public FlowTest, public ::testing::WithParamInterface<Product> {};

TEST_P(EachProduct, EveryControlTheUserSeesLiesInsideItsWindow) {
  Install();
  if (GetParam() == Product::Quellor) Tree::Write(tree.install / "QUELLOR.ini");
  // Without this flag the test would pass with nothing checked if the window never came up.
  bool seen = false;
  DuringRemoval during(session, [&](fm::Form& progress) {
    seen = true;
    qx::apps::test::ExpectEveryControlInsideTheWindow(progress, {});
    // The wallpaper arrays are named as exceptions; the backdrop's other controls are still held
    // to the rule.
    qx::apps::test::ExpectEveryControlInsideTheWindow(flow->backdrop(),
                                                      {u"ZornikaWall", u"QuellorWall"});
  });
  Answer({fm::vbYes, fm::vbYes, fm::vbYes, fm::vbOK, fm::vbOK});
  StartOnInstall();
  EXPECT_TRUE(seen) << "the progress window never showed";
}

INSTANTIATE_TEST_SUITE_P(, EachProduct, ::testing::Values(Product::Zornika, Product::Quellor),
                         [](const auto& info) {
                           return std::string(info.param == Product::Zornika ? "Zornika"
                                                                             : "Quellor");
                         });

// The stop button pressed during the removal; the file it stopped at is the one the window shows.
class StopTest : public FlowTest {
 protected:
  // Installs the copy and arms the clock before any flow exists; the progress window is passed in
  // when the timer fires.
  StopTest() {
    Install();
    clock = std::make_unique<DuringRemoval>(session, [this](fm::Form& progress) {
      // The click is posted and not carried out on the spot, so it reaches the button as an event,
      // the way a user's would.
      session.post_click(progress.get<fm::CommandButton>(u"cmdExit"));
    });
  }
  // The label shows folder and name, so what follows the last "/" is the name as the list spells
  // it. Without a "/" the whole text comes back.
  std::string ShownName() const {
    const std::string shown = u8(flow->progress().get<fm::Label>(u"lblDestFile").Caption());
    return shown.substr(shown.rfind('/') + 1);
  }
  std::unique_ptr<DuringRemoval> clock;
};

TEST_F(StopTest, NoToTheStopQuestionGoesOnWithTheSameFile) {
  Answer({fm::vbYes, fm::vbYes, fm::vbYes, fm::vbNo, fm::vbOK, fm::vbOK});
  StartOnInstall();
  ExpectBoxes({StartQuestionBox(product, title), AppsClosedQuestionBox(title),
               ReallyRemoveQuestionBox(product, title), StopQuestionBox(title),
               FolderNotRemovedBox(text::from_utf8(tree.install.string()), title),
               CompletedBox(product, title)});
  // The one entry left is the user's file, so the file at which the question came was removed as
  // well and not skipped.
  EXPECT_EQ(std::distance(fs::directory_iterator(tree.install), fs::directory_iterator()), 1);
  EXPECT_FALSE(Tree::There(group()));
}

TEST_F(StopTest, YesLeavesThatFileAndEveryLaterOneAndEndsUnfinished) {
  Answer({fm::vbYes, fm::vbYes, fm::vbYes, fm::vbYes, fm::vbOK});
  StartOnInstall();
  ExpectBoxes({StartQuestionBox(product, title), AppsClosedQuestionBox(title),
               ReallyRemoveQuestionBox(product, title), StopQuestionBox(title),
               NotCompletedBox(product, title)});
  const auto names = InstallNames();
  // Searches by the list's spelling, which is what the label shows, and not by the name on disk.
  const auto at = std::find(names.begin(), names.end(), ShownName());
  ASSERT_NE(at, names.end()) << ShownName();
  // At least one file has to be gone before the stop, or the check below would not show that the
  // removal had begun.
  ASSERT_NE(at, names.begin());
  for (auto it = names.begin(); it != names.end(); ++it) {
    // Names before the stop have to be gone, while the shown one and those after it have to be
    // there; this holds because the names keep the removal's order.
    EXPECT_EQ(Tree::There(tree.install / OnDisk(*it)), it >= at) << *it;
  }
  EXPECT_TRUE(Tree::There(tree.install / "my-notes.txt"));
  for (const MenuEntry& e : StartMenuEntries(Product::Zornika))
    EXPECT_TRUE(Tree::There(group() / e.file_name)) << e.file_name;
  // The bar stays where the last counted file left it (the System folder entry counts too).
  const int counted = static_cast<int>(at - names.begin()) + 1;
  // The bar runs down as files are counted: with 3 counted, 1 - 3/55 is about 0.945, which reads
  // "95%".
  const float fraction = 1.0f - static_cast<float>(counted) / kProgressTotal;
  ASSERT_TRUE(bar().Progress());
  EXPECT_EQ(u8(bar().Progress()->text), u8(ProgressText(fraction)));
  EXPECT_FALSE(flow->progress().loaded());
}

class CloseTest : public FlowTest {
 protected:
  CloseTest() {
    Install();
    // Closes the window from outside instead of pressing its button, which leads to the quit
    // question and not to the stop question.
    clock = std::make_unique<DuringRemoval>(
        session, [this](fm::Form& progress) { session.post_close(progress); });
  }
  std::unique_ptr<DuringRemoval> clock;
};

TEST_F(CloseTest, ClosingTheProgressWindowAsksAndNoGoesOn) {
  // The fourth answer refuses to quit, so the removal runs to its end and the last two boxes are
  // those of a full run.
  Answer({fm::vbYes, fm::vbYes, fm::vbYes, fm::vbNo, fm::vbOK, fm::vbOK});
  StartOnInstall();
  ExpectBoxes({StartQuestionBox(product, title), AppsClosedQuestionBox(title),
               ReallyRemoveQuestionBox(product, title), QuitQuestionBox(title),
               FolderNotRemovedBox(text::from_utf8(tree.install.string()), title),
               CompletedBox(product, title)});
  EXPECT_FALSE(Tree::There(group()));
}

TEST_F(CloseTest, YesEndsTheProgramAtOnceWithItsOwnBox) {
  Answer({fm::vbYes, fm::vbYes, fm::vbYes, fm::vbYes, fm::vbOK});
  StartOnInstall();
  ExpectBoxes({StartQuestionBox(product, title), AppsClosedQuestionBox(title),
               ReallyRemoveQuestionBox(product, title), QuitQuestionBox(title),
               QuitDoneBox(product, title)});
  // Quitting takes both windows down and shows its own closing box, where a stop ends with the
  // not-completed box.
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(flow->progress().loaded());
  EXPECT_FALSE(flow->backdrop().loaded());
  // The settings file is the last of the list and the menu goes after the files, so both still
  // being there shows that the removal did not run on behind the box.
  EXPECT_TRUE(Tree::There(tree.install / "ZORNIKA.ini"));
  EXPECT_TRUE(Tree::There(group() / "uninstall.desktop"));
}

// Root writes anywhere, so only an ordinary user sees the folder refuse the test file.
TEST_F(FlowTest, AReadOnlyInstallFolderIsRefusedAndNothingIsTouched) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores the folder's permissions";
  Install();
  std::vector<fs::path> before;
  for (const auto& e : fs::directory_iterator(tree.install)) before.push_back(e.path());
  // Only the write bits are taken away, so the folder can still be read and pass the folder check;
  // the refusal has to come from the write test.
  fs::permissions(tree.install,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // All three questions are still asked: the write test comes after the last Yes, and its box and
  // the closing one take the two OKs.
  Answer({fm::vbYes, fm::vbYes, fm::vbYes, fm::vbOK, fm::vbOK});
  StartOnInstall();
  ExpectBoxes({StartQuestionBox(product, title), AppsClosedQuestionBox(title),
               ReallyRemoveQuestionBox(product, title),
               WriteProtectedBox(text::from_utf8(tree.install.string() + "/"), title),
               NotCompletedBox(product, title)});
  std::vector<fs::path> after;
  for (const auto& e : fs::directory_iterator(tree.install)) after.push_back(e.path());
  // A directory is listed in no fixed order, so both lists are sorted before they are compared.
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  // Equal lists also show that the write test left no file of its own behind.
  EXPECT_EQ(after, before);
  EXPECT_TRUE(AllInstalledThere());
}

}  // namespace
}  // namespace qx::removal
