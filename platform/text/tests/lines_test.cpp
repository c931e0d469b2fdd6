#include "platform/text/lines.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace qx::text {
namespace {

void ExpectSame(const Lines& lines, const std::vector<std::u16string>& model) {
  ASSERT_EQ(lines.size(), model.size());
  for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(lines[i], model[i]) << i;
}

// Inserts and removals anywhere, enough of them that the buffer is laid out again several times:
// every line keeps its text, as a vector of strings would.
TEST(Lines, KeepEachLineThroughInsertsAndRemovals) {
  std::mt19937 rng(7);
  Lines lines;
  std::vector<std::u16string> model;
  for (int step = 0; step < 20000; ++step) {
    const int what = std::uniform_int_distribution<int>(0, 9)(rng);
    if (what < 4 || model.empty()) {
      std::u16string line(std::uniform_int_distribution<size_t>(0, 40)(rng), u'a' + step % 26);
      if (!line.empty()) line[0] = u'ア';
      const size_t at = std::uniform_int_distribution<size_t>(0, model.size())(rng);
      lines.insert(at, line);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), line);
    } else if (what < 8) {
      const size_t at = std::uniform_int_distribution<size_t>(0, model.size() - 1)(rng);
      lines.erase(at);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      lines.push_back(u"last");
      model.push_back(u"last");
    }
  }
  ExpectSame(lines, model);

  Lines more;
  more.push_back(u"");
  more.push_back(u"ｶﾅ");
  lines.append(more);
  model.push_back(u"");
  model.push_back(u"ｶﾅ");
  ExpectSame(lines, model);

  std::vector<size_t> order(model.size());
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<std::u16string> reordered;
  for (size_t at : order) reordered.push_back(model[at]);
  ExpectSame(lines.reordered(order), reordered);

  // Parts made apart (one with removed lines still in its buffer, one empty) put together.
  Lines empty, with_removed;
  for (const char16_t* line : {u"一", u"", u"removed", u"三つ目"}) with_removed.push_back(line);
  with_removed.erase(2);
  std::vector<std::u16string> joined = model;
  for (const char16_t* line : {u"一", u"", u"三つ目"}) joined.push_back(line);
  ExpectSame(Lines::Joined({lines, empty, with_removed, empty}), joined);
  ExpectSame(Lines::Joined({}), {});

  lines.clear();
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace qx::text
