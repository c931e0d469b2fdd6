// A data file damaged as another program leaves it, and a clerk's steps over it: each step tells
// the damage in one box at most, no box says a write was done or names a blank key, and the file
// stays byte for byte.
#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/prompts.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"

namespace qx::apps::test {

// Every CR LF made LF, as an editor or dos2unix leaves a file.
inline std::string LfEnds(const std::string& bytes) {
  std::string out;
  for (char ch : bytes)
    if (ch != '\r') out += ch;
  return out;
}

// A NUL run from the second record's middle into the third's (`length`-byte records).
inline void NulRunOverTwo(std::string& bytes, int length) {
  bytes.replace(static_cast<size_t>(length) + 100, static_cast<size_t>(length),
                static_cast<size_t>(length), '\0');
}

// A damage another program leaves (to a file of `length`-byte records), at the start or while
// the first record is shown.
struct DamageCase {
  const char* name;
  void (*damage)(std::string& bytes, int length);
  bool while_shown;
};
inline void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

inline std::vector<DamageCase> DamageCases() {
  const auto lf = [](std::string& b, int) { b = LfEnds(b); };
  const auto added = [](std::string& b, int) { b.insert(40, 1, 'x'); };
  return {{"LineEndsMadeLf", lf, false},
          {"LineEndsMadeLfWhileShown", lf, true},
          {"NulRunOverTwoRecords", NulRunOverTwo, false},
          {"NulRunOverTwoRecordsWhileShown", NulRunOverTwo, true},
          {"ByteAddedInTheFirst", added, false},
          {"ByteAddedInTheShownWhileShown", added, true}};
}

// The boxes since `before` that tell (OK alone) of the file named `file_name`.
inline std::vector<std::string> ToldOf(const qx::testing::Driver& d, size_t before,
                                       std::string_view file_name) {
  std::vector<std::string> out;
  for (size_t i = before; i < d.boxes().size(); ++i) {
    const std::string p = qx::text::to_utf8(d.boxes()[i].box.prompt);
    if ((d.boxes()[i].box.style & 7) == qx::forms::vbOKOnly &&
        p.find(file_name) != std::string::npos)
      out.push_back(p);
  }
  return out;
}

// Moves, a delete, Enter twice and F12, twice round, over the damaged file `path`.
inline void StepsTellDamageOnce(qx::testing::Driver& d, const std::filesystem::path& path) {
  namespace fm = qx::forms;
  const std::string bytes = qx::testing::ReadBytes(path);
  const std::string name = path.filename().string();
  const std::vector<std::pair<int, int>> steps{
      {fm::VK_F7, 0},      {fm::VK_F8, 0},     {fm::VK_F6, 0},     {fm::VK_F5, 0}, {fm::VK_F7, 0},
      {'D', fm::CtrlMask}, {fm::VK_RETURN, 0}, {fm::VK_RETURN, 0}, {fm::VK_F12, 0}};
  for (int round = 0; round < 2; ++round)
    for (const auto& [key, mask] : steps) {
      const size_t before = d.boxes().size();
      d.key(key, mask);
      EXPECT_LE(ToldOf(d, before, name).size(), 1u)
          << key << ::testing::PrintToString(qx::testing::Prompts(d));
      for (size_t i = before; i < d.boxes().size(); ++i) {
        const std::string p = qx::text::to_utf8(d.boxes()[i].box.prompt);
        EXPECT_THAT(p, ::testing::Not(::testing::HasSubstr("番号 ）"))) << key;
        EXPECT_THAT(p, ::testing::Not(::testing::HasSubstr("コード ）"))) << key;
        EXPECT_THAT(p, ::testing::Not(::testing::HasSubstr("しました"))) << key;
      }
    }
  EXPECT_EQ(qx::testing::ReadBytes(path), bytes);
}

}  // namespace qx::apps::test
