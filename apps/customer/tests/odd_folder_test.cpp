// A data folder whose name is not UTF-8, beside the folder a UTF-8 reading with replacement makes
// of it ("d\xFF" and "d\uFFFD"), each with its own customer file: Walnu started on the one named
// lists, changes and deletes that one's customers, and never touches the other.
#include <filesystem>
#include <map>
#include <string>

#include "apps/common/program_folder.h"
#include "apps/customer/tests/program_fixture.h"
#include "platform/testing/odd_names.h"

namespace qx::customer::test {
namespace {

namespace fs = std::filesystem;

class OddDataFolder : public WalnuOnFiles,
                      public ::testing::WithParamInterface<qx::testing::OddName> {};

TEST_P(OddDataFolder, WritesTheNamedFoldersCustomersAndNeverItsTwins) {
  const qx::testing::OddName& n = GetParam();
  const fs::path named = folder / n.bytes;
  fs::create_directories(named);
  WriteRaw(named / "WalnuCd.Fil", {Stored(kAoki), Stored(kKato)});
  fs::path twin_top;
  if (!n.twin.empty()) {
    fs::create_directories(folder / n.twin);
    WriteRaw(folder / n.twin / "WalnuCd.Fil", {Stored(kSato)});
    twin_top = folder / *fs::path(n.twin).begin();
  }
  const auto twin_before = qx::testing::TreeBytes(twin_top);

  qx::testing::GiveArguments(session.app(), {named.native()});
  walnu = std::make_unique<Walnu>(session, qx::apps::UseProgramFolderArgument(session.app()));
  driver.run([&] { walnu->Show(); });
  driver.tick(5);
  EXPECT_TRUE(Prompts().empty());
  Choose(u"0100");
  ASSERT_EQ(text(u"HD_WalnuCd"), "0100");
  EnterHere(u"青木商事本社");
  qx::testing::PressAnswering(driver, fm::VK_F12, {fm::vbOK});
  Choose(u"0200");
  ASSERT_EQ(text(u"HD_WalnuCd"), "0200");
  // Deleted; the move on finds no customer after it.
  qx::testing::PressAnswering(driver, 'D', {fm::vbOK, fm::vbOK}, fm::CtrlMask);

  Customer renamed = kAoki;
  renamed.name = "青木商事本社";
  EXPECT_EQ(Records(named / "WalnuCd.Fil", CustomerRecord::kLength),
            (Lines{Stored(renamed), Stored(kKato, true)}));
  if (!n.twin.empty()) {
    EXPECT_EQ(qx::testing::TreeBytes(twin_top), twin_before) << "the twin was touched";
  }
}

INSTANTIATE_TEST_SUITE_P(Names, OddDataFolder, ::testing::ValuesIn(qx::testing::OddNames()),
                         qx::testing::OddNameCase());

}  // namespace
}  // namespace qx::customer::test
