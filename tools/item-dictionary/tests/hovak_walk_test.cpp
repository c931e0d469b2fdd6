// Random walks of a clerk's commands over dictionaries with deleted entries, codes and readings
// that repeat (files imported or repaired by hand) and a second writer's changes: every record the
// clerk did not confirm stays as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "apps/common/tests/clerk_walk.h"
#include "tools/item-dictionary/tests/hovak_fixture.h"

namespace qx::item_dictionary::test {
namespace {

using qx::apps::test::ClerkWalk;
using qx::apps::test::WalkStep;

class HovakWalk : public HovakOnFiles, public ::testing::WithParamInterface<std::uint32_t> {
 public:
  // The live entry of the code and name the screen shows.
  std::optional<std::set<std::int32_t>> ShownPlaces() {
    const Entry e = shown();
    if (e.code.empty() || e.name.empty()) return std::nullopt;
    const Lines records = EntryRecords();
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i][0] == '1' && records[i].substr(0, 41) == Stored(e).substr(0, 41) &&
          u8(qx::text::Trim(u16(records[i]).substr(41, 30))) == e.name)
        return std::set<std::int32_t>{static_cast<std::int32_t>(i + 1)};
    return std::nullopt;
  }

  void TypeName() {
    driver.click(box(u"HD_Nihongo"));
    if (driver.focus() != &box(u"HD_Nihongo")) return;
    EnterHere(u16("名前" + std::to_string(++typed_)));
  }

  void OtherWriter(ClerkWalk& walk, bool remove) {
    walk.OtherWrites(DictEntry::kLayout, DictEntry::kName.offset, DictEntry::kName.width, false,
                     u16("他名" + std::to_string(++changed_)), remove);
  }

  // Two lines alike (the same code or reading, letter case aside) are two entries: the second,
  // reached by a pick of the first and the next step, shows another entry than the first.
  void PickTwins(ClerkWalk& walk) {
    if (pp().OperationMode != rt::kUpdate) return;
    std::vector<int> twins;
    for (int i = 0; i + 1 < list().ListCount(); ++i)
      if (Folded(list().List(i)) == Folded(list().List(i + 1))) twins.push_back(i);
    if (twins.empty()) return;
    const int i = twins[static_cast<size_t>(walk.Below(static_cast<int>(twins.size())))];
    driver.pick(list(), i);
    const auto first = ShownPlaces();
    driver.key(fm::VK_F7);
    if (list().ListIndex() != i + 1) return;
    const auto second = ShownPlaces();
    if (first && second) {
      EXPECT_NE(*first, *second) << "lines " << i << " and " << i + 1 << ": " << walk.trail();
    }
  }

  int typed_ = 0, changed_ = 0;
};

TEST_P(HovakWalk, EveryRecordTheClerkDidNotConfirmStaysAsItWas) {
  std::mt19937 gen(GetParam());
  std::vector<Entry> entries = Numbered(6 + static_cast<int>(gen() % 6));
  // Some entries take an earlier one's code (in its case or in capitals) or reading.
  for (size_t i = 1; i < entries.size(); ++i) {
    const Entry& earlier = entries[gen() % i];
    switch (gen() % 4) {
      case 0: entries[i].code = earlier.code; break;
      case 1: entries[i].code = u8(qx::text::UCase(u16(earlier.code))); break;
      case 2: entries[i].reading = earlier.reading; break;
      default: break;
    }
  }
  std::vector<bool> deleted;
  for (size_t i = 0; i < entries.size(); ++i) deleted.push_back(i > 0 && gen() % 5 == 0);
  WriteKeywords({"IF", "THEN"});
  WriteEntries(entries, deleted);
  ClerkWalk walk(driver, DictPath(), DictEntry::kLength, GetParam());
  walk.shown = [this] { return ShownPlaces(); };
  Start();
  const std::vector<WalkStep> clerk = {
      {"TenBack", [this] { driver.key(fm::VK_F5); }},
      {"Prev", [this] { driver.key(fm::VK_F6); }},
      {"Next", [this] { driver.key(fm::VK_F7); }},
      {"TenOn", [this] { driver.key(fm::VK_F8); }},
      {"Execute", [this] { driver.key(fm::VK_F12); }},
      {"Delete", [this] { driver.key('D', fm::CtrlMask); }},
      {"Pick",
       [this, &walk] {
         if (list().ListCount() > 0) driver.pick(list(), walk.Below(list().ListCount()));
       }},
      {"Name", [this] { TypeName(); }},
      {"Name", [this] { TypeName(); }},
      {"Execute", [this] { driver.key(fm::VK_F12); }},
      {"PickTwins", [this, &walk] { PickTwins(walk); }},
      {"Codes", [this] { driver.key(fm::VK_F1); }},
      {"Readings", [this] { driver.key(fm::VK_F2); }},
      {"AppendMode", [this] { driver.key(fm::VK_F3); }},
      {"UpdateMode", [this] { driver.key(fm::VK_F4); }},
      {"First", [this] { driver.key(fm::VK_PRIOR); }},
  };
  const std::vector<WalkStep> other = {
      {"OtherChanges", [this, &walk] { OtherWriter(walk, false); }},
      {"OtherDeletes", [this, &walk] { OtherWriter(walk, true); }},
  };
  walk.Run(clerk, other, 400, 10);
  EXPECT_GT(walk.writes(), 0) << walk.trail() << " mode " << pp().OperationMode << " focus "
                              << focus_name() << " msg " << message();
}

// Seeds whose walks write (a walk that never writes proves nothing).
INSTANTIATE_TEST_SUITE_P(Seeds, HovakWalk,
                         ::testing::Values(1u, 2u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u));

}  // namespace
}  // namespace qx::item_dictionary::test
