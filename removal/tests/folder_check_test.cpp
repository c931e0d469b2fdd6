/*
 * Runs CheckInstallFolder over a table of arguments and compares the refusal, the product and the
 * path it gives back. Each row's make function first fills a Tree of its own and then answers the
 * argument, so the check has to come after it. A row expects either a refusal and no folder, or
 * FolderRefusal::None and a folder. A separate test covers an install folder reached through a
 * link.
 */
#include <gtest/gtest.h>

#include <functional>

#include "removal/removal.h"
#include "removal/tests/tree.h"

namespace qx::removal {
namespace {

using testing::Tree;
namespace fs = std::filesystem;

struct FolderCase {
  const char* name;
  // Prepares the tree and answers the argument to check.
  std::function<std::string(Tree&)> make;
  FolderRefusal refusal;
  // Compared only when the row expects a folder, so refused rows leave it at the default.
  Product product = Product::Zornika;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the raw
// bytes of the struct.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

std::string Install(Tree& t, const char* marker) {
  Tree::Write(t.install / marker);
  return t.install.string();
}

const FolderCase kFolderCases[] = {
    {"NoArgument", [](Tree&) { return std::string(); }, FolderRefusal::NoArgument},
    {"MissingFolder", [](Tree& t) { return (t.root / "nowhere").string(); },
     FolderRefusal::NotAFolder},
    {"ArgumentIsAFile",
     [](Tree& t) {
       Tree::Write(t.root / "file");
       return (t.root / "file").string();
     },
     FolderRefusal::NotAFolder},
    {"NoMarker",
     [](Tree& t) {
       Tree::Write(t.install / "mefra");
       return t.install.string();
     },
     FolderRefusal::NoMarker},
    {"MarkerIsAFolder",
     [](Tree& t) {
       fs::create_directory(t.install / "ZORNIKA.ini");
       return t.install.string();
     },
     FolderRefusal::NoMarker},
    {"MarkerIsALink",
     [](Tree& t) {
       // The target is a real file, so it is the link itself that is refused and not a missing
       // target.
       Tree::Write(t.root / "elsewhere.ini");
       fs::create_symlink(t.root / "elsewhere.ini", t.install / "ZORNIKA.ini");
       return t.install.string();
     },
     FolderRefusal::NoMarker},
    {"RootFolder", [](Tree&) { return std::string("/"); }, FolderRefusal::ProtectedFolder},
    {"SystemFolder", [](Tree&) { return std::string("/usr"); }, FolderRefusal::ProtectedFolder},
    {"OptFolder", [](Tree&) { return std::string("/opt"); }, FolderRefusal::ProtectedFolder},
    {"LinkToTheRootFolder",
     [](Tree& t) {
       // The argument is spelled as a path inside the tree, so only following the link shows that
       // it means "/".
       fs::create_directory_symlink("/", t.root / "root-link");
       return (t.root / "root-link").string();
     },
     FolderRefusal::ProtectedFolder},
    {"SystemFolderWithTrailingSlash", [](Tree&) { return std::string("/etc/"); },
     FolderRefusal::ProtectedFolder},
    {"HomeFolderWithMarker",
     [](Tree& t) {
       // With the marker in place, a refusal can come only from the folder being protected;
       // without it NoMarker could hide that.
       Tree::Write(t.home / "ZORNIKA.ini");
       return t.home.string();
     },
     FolderRefusal::ProtectedFolder},
    {"FolderAboveHome",
     [](Tree& t) {
       Tree::Write(t.root / "ZORNIKA.ini");
       return t.root.path().string();
     },
     FolderRefusal::ProtectedFolder},
    {"XdgDataFolderWithMarker",
     [](Tree& t) {
       Tree::Write(t.data / "QUELLOR.ini");
       return t.data.string();
     },
     FolderRefusal::ProtectedFolder},
    {"ZornikaMarker", [](Tree& t) { return Install(t, "ZORNIKA.ini"); }, FolderRefusal::None},
    {"MarkerWithoutCase", [](Tree& t) { return Install(t, "zornika.INI"); }, FolderRefusal::None},
    {"QuellorMarker", [](Tree& t) { return Install(t, "Quellor.Ini"); }, FolderRefusal::None,
     Product::Quellor},
    {"BothMarkersAreZornika",
     [](Tree& t) {
       // Zornika wins when both markers are there, whichever was written first.
       Install(t, "QUELLOR.ini");
       return Install(t, "ZORNIKA.ini");
     },
     FolderRefusal::None},
    {"ZornikaMarkerIsAFolderBesideQuellors",
     [](Tree& t) {
       // A folder under the first marker's name does not end the search: the Quellor file beside
       // it still decides.
       fs::create_directory(t.install / "ZORNIKA.ini");
       return Install(t, "QUELLOR.ini");
     },
     FolderRefusal::None, Product::Quellor},
};

class FolderCheck : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderCheck, RefusesOrTellsTheProduct) {
  Tree tree;
  const FolderCase& c = GetParam();
  const std::string argument = c.make(tree);
  // Starts as None, so a row that expects a refusal fails if the check leaves it unset.
  FolderRefusal why = FolderRefusal::None;
  const auto folder = CheckInstallFolder(argument, &why);
  EXPECT_EQ(why, c.refusal);
  ASSERT_EQ(folder.has_value(), c.refusal == FolderRefusal::None);
  if (folder) {
    EXPECT_EQ(folder->product, c.product);
    // Every accepted row answers tree.install, so one expected path serves them all.
    EXPECT_EQ(folder->path, fs::canonical(tree.install).string());
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, FolderCheck, ::testing::ValuesIn(kFolderCases),
                         qx::testing::ByName());

TEST(FolderCheckPath, ALinkedFolderIsTakenByItsCanonicalPathWithoutATrailingSlash) {
  Tree tree;
  Tree::Write(tree.install / "ZORNIKA.ini");
  fs::create_directory_symlink(tree.install, tree.root / "shortcut");
  const auto folder = CheckInstallFolder((tree.root / "shortcut/").string());
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->path, fs::canonical(tree.install).string());
  // The path is kept without the slash and Display adds it: "/a/install" is shown as
  // "/a/install/".
  EXPECT_EQ(folder->Display(), text::from_utf8(folder->path + "/"));
}

}  // namespace
}  // namespace qx::removal
