// A data folder whose name is not UTF-8, beside the folder a UTF-8 reading with replacement makes
// of it ("d\xFF" and "d\uFFFD"), each with its own change file: Dervalt started in the one named
// (relative to the working folder, as a clerk starting it there names it) shows and writes that
// one's records, and never touches the other.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "apps/common/program_folder.h"
#include "apps/personnel/tests/program_fixture.h"
#include "platform/testing/odd_names.h"

namespace qx::personnel::test {
namespace {

namespace fs = std::filesystem;

// The process's working folder for the life of the object.
class InFolder {
 public:
  explicit InFolder(const fs::path& p) : old_(fs::current_path()) { fs::current_path(p); }
  ~InFolder() { fs::current_path(old_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path old_;
};

class OddDataFolder : public DervaltOnFiles,
                      public ::testing::WithParamInterface<qx::testing::OddName> {
 protected:
  // The code files and one change record in `dir`.
  void LayOut(const fs::path& dir, const Change& change) {
    fs::create_directories(dir);
    for (const char* f : {"Buten.Fil", "Sikaku.Fil", "Syoku.Fil", "Yaku.Fil"})
      fs::copy_file(folder / f, dir / f, fs::copy_options::overwrite_existing);
    WriteRaw(dir / "Dervalt.Fil", {ChangeLine(change)});
  }
};

TEST_P(OddDataFolder, ShowsAndWritesTheNamedFoldersRecordsAndNeverItsTwins) {
  const qx::testing::OddName& n = GetParam();
  const fs::path named = folder / n.bytes;
  LayOut(named, kPromotion);
  fs::path twin_top;
  if (!n.twin.empty()) {
    LayOut(folder / n.twin, kTransfer);
    twin_top = folder / *fs::path(n.twin).begin();
  }
  const auto twin_before = qx::testing::TreeBytes(twin_top);

  {
    InFolder here(folder);
    qx::testing::GiveArguments(session.app(), {n.bytes});
    dervalt = std::make_unique<Dervalt>(session, qx::apps::UseProgramFolderArgument(session.app()));
  }
  EXPECT_EQ(u8(qx::text::escaped(session.app().Path)),
            u8(qx::text::from_utf8(folder.native())) + "/" + u8(n.shown));
  driver.run([&] { dervalt->Show(); });
  driver.tick(5);
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(text(u"HD_Syokuban"), "0012345");

  driver.run([&] { box(u"HD_Syokunou").SetFocus(); });
  SelectAll();
  Enter(u"260000");
  // Registered; the move to the next record that follows finds none after it.
  qx::testing::PressAnswering(driver, fm::VK_F12, {fm::vbOK, fm::vbOK, fm::vbOK});
  const Lines written = Records(named / "Dervalt.Fil", PersonnelRecord::kLength);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_NE(written[0], ChangeLine(kPromotion));
  EXPECT_NE(written[0].find("260000"), std::string::npos) << written[0];
  if (!n.twin.empty()) {
    EXPECT_EQ(qx::testing::TreeBytes(twin_top), twin_before) << "the twin was touched";
  }
}

INSTANTIATE_TEST_SUITE_P(Names, OddDataFolder, ::testing::ValuesIn(qx::testing::OddNames()),
                         qx::testing::OddNameCase());

}  // namespace
}  // namespace qx::personnel::test
