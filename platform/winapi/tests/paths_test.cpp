/*
 * Checks the translation between Windows path texts and host paths in both directions. ParseDrives
 * turns a drives setting into rules, HostPath applies them to a Windows text, and WindowsPath
 * leads back. PathTree supplies a real folder tree, because names are matched without regard to
 * case against what is on disk. Its rules come from a parsed setting, so a change in ParseDrives
 * can show up in the tests of the other two.
 */
#include "platform/winapi/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/tests/support.h"

namespace qx::winapi {
namespace {

namespace fs = std::filesystem;
using text::from_utf8;
using text::to_utf8;
using text::ustring;

// A small tree: root/Proj/Order.vbp, root/Proj/Forms/FR_A.frm, and a mapped drive folder.
struct PathTree {
  qx::testing::TempFolder temp{"qx_paths"};
  // Canonical, because answers are compared with paths built from root, and a symbolic link on the
  // way to the temp folder could make them differ. Reads temp, which must stay declared first.
  fs::path root = fs::canonical(temp.path());
  PathRules rules;

  PathTree() {
    fs::create_directories(root / "Proj" / "Forms");
    fs::create_directories(root / "drive_c" / "VB");
    qx::testing::WriteBytes(root / "Proj" / "Order.vbp", "x");
    qx::testing::WriteBytes(root / "Proj" / "Forms" / "FR_A.frm", "x");
    qx::testing::WriteBytes(root / "drive_c" / "VB" / "Sales.vbp", "x");
    // The entry with blanks, d = bad, has to be dropped: two tests count on D: being unmapped. E:
    // lies inside the folder of C:, for the nested case.
    rules = ParseDrives(from_utf8("C=" + (root / "drive_c").string() +
                                  "; d = bad;E=" + (root / "drive_c" / "VB").string() + "/"),
                        root / "Proj");
  }
  // The Windows text of root, as Z: sees it.
  std::string z() const {
    // Root is absolute, so its first slash becomes the backslash after the colon: /tmp/a gives
    // Z:\tmp\a.
    std::string s = "Z:" + root.string();
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  }
};

TEST(PathRules, DrivesSettingKeepsTheEntriesThatRead) {
  // Four of the seven entries are dropped: the empty one, X without an equals sign, E without a
  // folder, and Z, which stands for the host's root.
  const PathRules r = ParseDrives(u"C=/srv/vb;d=/mnt/d/;;X;E=;Z=/elsewhere;F=rel", "/start");
  EXPECT_EQ(r.drives.size(), 3u);  // C, D, F
  EXPECT_EQ(r.drives.at(u'C'), fs::path("/srv/vb"));
  EXPECT_EQ(r.drives.at(u'D'), fs::path("/mnt/d"));
  EXPECT_EQ(r.drives.at(u'F'), fs::path("/start/rel"));
  EXPECT_EQ(r.start_folder, fs::path("/start"));
}

// ..\Proj\.\Order.vbp starts in root/Proj, climbs to root and comes down again, while
// C:\..\..\VB\Sales.vbp stops climbing at drive_c.
TEST(PathRules, WindowsTextsNameHostFiles) {
  PathTree t;
  const std::string r = t.root.string();
  const struct {
    const char* name;
    std::string windows;
    std::string host;  // empty: no host path
  } cases[] = {
      {"z drive", t.z() + "\\Proj\\Order.vbp", r + "/Proj/Order.vbp"},
      {"z drive in small letters", "z:" + t.z().substr(2) + "\\Proj\\Order.vbp",
       r + "/Proj/Order.vbp"},
      {"host path with backslashes", r + "\\Proj\\Forms\\FR_A.frm", r + "/Proj/Forms/FR_A.frm"},
      {"folder and file as the programs join them", r + "/Proj\\Order.vbp", r + "/Proj/Order.vbp"},
      {"relative to the start folder", "Forms\\FR_A.frm", r + "/Proj/Forms/FR_A.frm"},
      {"relative with dots", "..\\Proj\\.\\Order.vbp", r + "/Proj/Order.vbp"},
      {"mapped drive", "C:\\VB\\Sales.vbp", r + "/drive_c/VB/Sales.vbp"},
      {"mapped drive cannot be climbed out of", "C:\\..\\..\\VB\\Sales.vbp",
       r + "/drive_c/VB/Sales.vbp"},
      {"upper-cased folder and file found without case", r + "\\PROJ\\FORMS\\fr_a.FRM",
       r + "/Proj/Forms/FR_A.frm"},
      {"new file keeps its name", r + "\\PROJ\\New.smr", r + "/Proj/New.smr"},
      {"missing folder stays as written", r + "\\Proj\\None\\x.bas", r + "/Proj/None/x.bas"},
      {"drive given with a trailing slash cannot be climbed out of either", "e:\\..\\..\\Sales.vbp",
       r + "/drive_c/VB/Sales.vbp"},
      {"unmapped drive", "D:\\VB\\Sales.vbp", ""},
      {"network path", "\\\\server\\share\\a.vbp", ""},
      {"empty text", "", ""},
  };
  for (const auto& c : cases) {
    ustring reason;
    const auto host = HostPath(from_utf8(c.windows), t.rules, &reason);
    if (c.host.empty()) {
      EXPECT_FALSE(host) << c.name;
      EXPECT_FALSE(reason.empty()) << c.name;
    } else {
      ASSERT_TRUE(host) << c.name << ": " << to_utf8(reason);
      EXPECT_EQ(host->string(), c.host) << c.name;
    }
  }
}

TEST(PathRules, ReasonsSayWhatIsWrong) {
  PathTree t;
  ustring reason;
  EXPECT_FALSE(HostPath(u"D:\\a.vbp", t.rules, &reason));
  EXPECT_NE(reason.find(u"D:"), ustring::npos);
  EXPECT_FALSE(HostPath(u"\\\\srv\\share\\a.vbp", t.rules, &reason));
  EXPECT_NE(reason.find(u"\\\\srv"), ustring::npos);
}

TEST(PathRules, TwoMatchesWithoutCaseAreAnErrorNamingBoth) {
  PathTree t;
  // Needs a file system that tells case apart. The text below asks for forms, which is spelled
  // like neither folder, so no exact name settles it.
  fs::create_directories(t.root / "Proj" / "FORMS");
  ustring reason;
  EXPECT_FALSE(HostPath(from_utf8(t.root.string() + "\\Proj\\forms\\FR_A.frm"), t.rules, &reason));
  EXPECT_NE(reason.find(u"FORMS"), ustring::npos) << to_utf8(reason);
  EXPECT_NE(reason.find(u"Forms"), ustring::npos) << to_utf8(reason);
  // The name as written still wins over both.
  const auto exact = HostPath(from_utf8(t.root.string() + "\\Proj\\Forms\\FR_A.frm"), t.rules);
  ASSERT_TRUE(exact);
  EXPECT_EQ(*exact, t.root / "Proj" / "Forms" / "FR_A.frm");
}

TEST(PathRules, HostPathsGetTheirWindowsText) {
  PathTree t;
  const struct {
    const char* name;
    fs::path host;
    std::string windows;
  } cases[] = {
      {"under z", t.root / "Proj" / "Order.vbp", t.z() + "\\Proj\\Order.vbp"},
      {"relative, against the start folder", "Forms/FR_A.frm", t.z() + "\\Proj\\Forms\\FR_A.frm"},
      {"under a mapped drive", t.root / "drive_c" / "Other.vbp", "C:\\Other.vbp"},
      {"under the drive mapped most closely", t.root / "drive_c" / "VB" / "Sales.vbp",
       "E:\\Sales.vbp"},
      {"a mapped drive's own folder", t.root / "drive_c", "C:\\"},
      {"the host root", "/", "Z:\\"},
      {"a folder beside the mapped one", t.root / "drive_cc" / "x", t.z() + "\\drive_cc\\x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_utf8(WindowsPath(c.host, t.rules)), c.windows) << c.name;
    // The way back must give the same host path, also for names that are not on disk, such as
    // drive_cc/x. A relative one comes back absolute: Forms/FR_A.frm as root/Proj/Forms/FR_A.frm.
    const auto back = HostPath(WindowsPath(c.host, t.rules), t.rules);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(*back, (c.host.is_absolute() ? c.host : t.root / "Proj" / c.host).lexically_normal())
        << c.name;
  }
}

}  // namespace
}  // namespace qx::winapi
