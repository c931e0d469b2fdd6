// Hovak2's first box asks for the input method on (IMEMode 6) at the program's start: the mode is
// told once the program's window holds the keyboard, at every start.
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/common/tests/qt_program_window.h"
#include "platform/qt/qt.h"
#include "tools/item-dictionary/hovak.h"
#include "tools/item-dictionary/sample_data.h"

namespace qx::item_dictionary {
namespace {

namespace fm = qx::forms;

struct HovakInFolder : Hovak {
  HovakInFolder(fm::Session& s, const std::filesystem::path& folder) : Hovak(s, folder, u"") {}
};

class QtHovak2Start : public qx::apps::test::ProgramWindowTest<HovakInFolder>,
                      public ::testing::WithParamInterface<int> {
 protected:
  QtHovak2Start() : ProgramWindowTest("qt-hovak2-start", WriteSampleData) {
    started = [this] { return program->screen->pp.Ready; };
  }
  // The lists' kept orders go to a cache folder of the test's own, never the person's.
  qx::testing::ScopedEnv cache_home{"XDG_CACHE_HOME", (temp.path() / "cache").string()};
};

TEST_P(QtHovak2Start, TheFirstBoxTurnsTheInputMethodOnInTheProgramsWindow) {
  RecordModes();
  Start();
  ASSERT_EQ(focus_name(), "HD_Yomikata");
  ASSERT_EQ(form().get<fm::TextBox>(u"HD_Yomikata").IMEMode(), 6);
  ASSERT_FALSE(modes_told.empty());
  EXPECT_TRUE(modes_told.back().on);
  EXPECT_TRUE(modes_told.back().in_window);
}

INSTANTIATE_TEST_SUITE_P(Starts, QtHovak2Start, ::testing::Range(0, 6));

}  // namespace
}  // namespace qx::item_dictionary
