// The settings file: reading keys of the tool's section, writing them back in place, the QUELLOR
// stem, and the companions of an update.
#include <gtest/gtest.h>

#include "generator/analysis/read/settings.h"
#include "generator/analysis/tool/tool.h"
#include "platform/testing/tests/support.h"

namespace qx::analysis {
namespace {

using qx::testing::TempFolder;

std::string Cp932(std::u16string_view s) { return *text::to_cp932(s); }

struct SettingsTest : ::testing::Test {
  TempFolder dir;
  Tool tool;
  ustring folder;  // the folder as the tool names it
  SettingsTest() {
    tool.Paths.start_folder = dir.path();
    folder = winapi::WindowsPath(dir.path(), tool.Paths);
  }
  void Ini(std::u16string_view text, std::string_view name = "ZORNIKA.INI") {
    dir.write(name, Cp932(text));
  }
  ustring Get(ustring_view key, ustring_view def = u"-") { return IniGet(tool, key, def, folder); }
  bool Put(ustring_view key, ustring_view value) { return IniPut(tool, key, value, folder); }
  ustring File(std::string_view name = "ZORNIKA.INI") { return text::from_cp932(dir.read(name)); }
};

TEST_F(SettingsTest, ReadsKeysOfTheToolsSectionOnly) {
  Ini(u"Spec=\"top\"\r\n"
      u"  [zornika]  \r\n"
      u"  lib=Old\r\n"
      u"Project=\"Z:\\p\\受注.vbp\"\r\n"
      u"Spaced = 1\r\n"
      u"Empty=\r\n"
      u"Blanks=  \"x y\"\r\n"
      u"Lone=\"\r\n"
      u"[Other]\r\n"
      u"ModPath=\"C:\\m\"\r\n"
      u"[ZORNIKA]\n"
      u"SmrPath=\"C:\\s\"\n");
  struct Case {
    ustring key, value;
  };
  const Case cases[] = {
      {u"Lib", u"Old"},                  // small letters, no quotes
      {u"PROJECT", u"Z:\\p\\受注.vbp"},  // quotes off
      {u"Spaced", u"-"},                 // a blank before "=": no key line
      {u"Empty", u""},                   // empty is a value, not the default
      {u"Blanks", u"  \"x y"},           // blanks after "=" stay
      {u"Lone", u""},
      {u"Spec", u"-"},         // before any section
      {u"ModPath", u"-"},      // another section's
      {u"SmrPath", u"C:\\s"},  // the section again, LF lines
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.key), c.value) << text::to_utf8(c.key);
  EXPECT_EQ(tool.SettingsStem, u"ZORNIKA");
}

TEST_F(SettingsTest, UsesQuellorWhenThereIsNoZornikaAndForgetsAStemWhoseFileWent) {
  Ini(u"[QUELLOR]\r\nSpec=\"hhh\"\r\n", "QUELLOR.INI");
  EXPECT_EQ(Get(u"Spec"), u"hhh");
  EXPECT_EQ(tool.SettingsStem, u"QUELLOR");
  EXPECT_TRUE(Put(u"Project", u"Z:\\a.vbp"));
  EXPECT_EQ(File("QUELLOR.INI"), u"[QUELLOR]\r\nSpec=\"hhh\"\r\nProject=\"Z:\\a.vbp\"\r\n");
  EXPECT_FALSE(dir.exists("ZORNIKA.INI"));

  std::filesystem::remove(dir / "QUELLOR.INI");
  EXPECT_EQ(Get(u"Spec"), u"-");
  EXPECT_EQ(tool.SettingsStem, u"");
  EXPECT_FALSE(Put(u"Spec", u"x"));  // nothing is written without a file that was read
  EXPECT_FALSE(dir.exists("ZORNIKA.INI"));
  EXPECT_FALSE(dir.exists("QUELLOR.INI"));
}

TEST_F(SettingsTest, PutReplacesInPlaceKeepingTheKeysLettersAndTrimsEveryLine) {
  Ini(u"  ; note\r\n[ZORNIKA]\r\n   project=\"old\"\r\nLib=\"bas\"\r\nPROJECT=old2\r\n[Other]\r\n"
      u"Project=\"other\"\r\n");
  Get(u"Lib");
  EXPECT_TRUE(Put(u"Project", u"Z:\\新.vbp"));
  EXPECT_EQ(File(),
            u"; note\r\n[ZORNIKA]\r\nproject=\"Z:\\新.vbp\"\r\nLib=\"bas\"\r\n"
            u"PROJECT=\"Z:\\新.vbp\"\r\n[Other]\r\nProject=\"other\"\r\n");
  EXPECT_EQ(Get(u"Project"), u"Z:\\新.vbp");
  EXPECT_FALSE(dir.exists("ZORNIKA.I~I"));
  EXPECT_FALSE(dir.exists("ZORNIKA.I@I"));
}

TEST_F(SettingsTest, PutAddsAMissingKeyToTheToolsSectionWhereGetFindsIt) {
  struct Case {
    std::u16string before, after;
  };
  const Case cases[] = {
      {u"[ZORNIKA]\r\nLib=\"bas\"\r\n\r\n[Other]\r\nX=1\r\n",
       u"[ZORNIKA]\r\nLib=\"bas\"\r\nProject=\"Z:\\a.vbp\"\r\n\r\n[Other]\r\nX=1\r\n"},
      {u"[Other]\r\nProject=\"o\"\r\n",  // the section is missing: appended with its header
       u"[Other]\r\nProject=\"o\"\r\n[ZORNIKA]\r\nProject=\"Z:\\a.vbp\"\r\n"},
      {u"[ZORNIKA]\r\n[Other]\r\n", u"[ZORNIKA]\r\nProject=\"Z:\\a.vbp\"\r\n[Other]\r\n"},
  };
  for (const Case& c : cases) {
    Ini(c.before);
    Get(u"Lib");
    EXPECT_TRUE(Put(u"Project", u"Z:\\a.vbp"));
    EXPECT_EQ(File(), c.after) << text::to_utf8(c.before);
    EXPECT_EQ(Get(u"Project"), u"Z:\\a.vbp");
    // A second put changes the line, adds none.
    EXPECT_TRUE(Put(u"Project", u"Z:\\a.vbp"));
    EXPECT_EQ(File(), c.after);
  }
}

TEST_F(SettingsTest, PutKeepsTheBytesOfLinesThatAreNoCp932Text) {
  // An unassigned double-byte code and a byte that is no character, outside and inside the section.
  const std::string odd = "; \x85\x40 \xFD";
  dir.write("ZORNIKA.INI", odd + "\r\n[ZORNIKA]\r\n  " + odd + "  \r\nLib=\"bas\"\r\n");
  Get(u"Lib");
  EXPECT_TRUE(Put(u"Lib", u"ios"));
  EXPECT_EQ(dir.read("ZORNIKA.INI"), odd + "\r\n[ZORNIKA]\r\n" + odd + "\r\nLib=\"ios\"\r\n");
}

TEST_F(SettingsTest, AValueWithNoCp932FormIsNotStored) {
  Ini(u"[ZORNIKA]\r\nProject=\"Z:\\a.vbp\"\r\n");
  Get(u"Project");
  EXPECT_FALSE(Put(u"Project", u"Z:\\p\\😀.vbp"));
  EXPECT_EQ(Get(u"Project"), u"Z:\\a.vbp");
}

TEST_F(SettingsTest, AFileLeftAsBackupIsRenamedBackAndUsed) {
  Ini(u"[ZORNIKA]\r\nSpec=\"dwf\"\r\n", "ZORNIKA.I@I");
  dir.write("ZORNIKA.I~I", "half written");
  EXPECT_EQ(Get(u"Spec"), u"dwf");
  EXPECT_TRUE(dir.exists("ZORNIKA.INI"));
  EXPECT_FALSE(dir.exists("ZORNIKA.I@I"));
  // The leftover of the cut update is no obstacle to the next one.
  EXPECT_TRUE(Put(u"Spec", u"vvv"));
  EXPECT_EQ(File(), u"[ZORNIKA]\r\nSpec=\"vvv\"\r\n");
  EXPECT_FALSE(dir.exists("ZORNIKA.I~I"));
}

TEST_F(SettingsTest, ABackupNeverReplacesAFileThatIsThereButCannotBeRead) {
  Ini(u"[ZORNIKA]\r\nSpec=\"dwf\"\r\n", "ZORNIKA.I@I");
  std::filesystem::create_symlink(dir / "elsewhere.ini", dir / "ZORNIKA.INI");
  EXPECT_EQ(Get(u"Spec"), u"-");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "ZORNIKA.INI"));
  EXPECT_EQ(File("ZORNIKA.I@I"), u"[ZORNIKA]\r\nSpec=\"dwf\"\r\n");
}

TEST_F(SettingsTest, TheFileIsFoundWithoutRegardToTheCaseOfItsName) {
  Ini(u"[ZORNIKA]\r\nLib=\"ios\"\r\n", "zornika.ini");
  EXPECT_EQ(Get(u"Lib"), u"ios");
  EXPECT_TRUE(Put(u"Lib", u"old"));
  EXPECT_EQ(File("zornika.ini"), u"[ZORNIKA]\r\nLib=\"old\"\r\n");
  EXPECT_FALSE(dir.exists("ZORNIKA.INI"));
}

TEST_F(SettingsTest, PutNeverWritesThroughALinkInThePlaceOfItsNewFile) {
  Ini(u"[ZORNIKA]\r\nLib=\"ios\"\r\n");
  dir.write("victim", "keep");
  std::filesystem::create_symlink(dir / "victim", dir / "ZORNIKA.I~I");
  Get(u"Lib");
  EXPECT_TRUE(Put(u"Lib", u"old"));
  EXPECT_EQ(dir.read("victim"), "keep");
  EXPECT_EQ(File(), u"[ZORNIKA]\r\nLib=\"old\"\r\n");
}

}  // namespace
}  // namespace qx::analysis
