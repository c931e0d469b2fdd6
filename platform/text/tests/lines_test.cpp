#include "platform/text/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>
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
  Lines in_place = lines;
  in_place.reorder(order);
  ExpectSame(in_place, reordered);
  in_place.insert(1, u"新しい行");
  reordered.insert(reordered.begin() + 1, u"新しい行");
  in_place.erase(0);
  reordered.erase(reordered.begin());
  ExpectSame(in_place, reordered);

  // Lines reordered in place, their text left in the old order, then removed until the buffer is
  // laid out again.
  Lines many;
  std::vector<std::u16string> many_model;
  for (int i = 0; i < 10000; ++i) {
    const std::u16string line = u"行" + std::u16string(static_cast<size_t>(i % 13), u'x');
    many.push_back(line);
    many_model.push_back(line);
  }
  std::vector<size_t> backwards(many_model.size());
  for (size_t k = 0; k < backwards.size(); ++k) backwards[k] = backwards.size() - 1 - k;
  many.reorder(backwards);
  std::reverse(many_model.begin(), many_model.end());
  for (int i = 0; i < 7000; ++i) {
    many.erase(static_cast<size_t>(i % 3));
    many_model.erase(many_model.begin() + i % 3);
  }
  ExpectSame(many, many_model);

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

// Lines made in parts side by side straight into one buffer: each part's lines (none, some
// items without one, lines as long as the room allows, empty lines) after the part before's, and
// the list then changes as any other; a line beyond the part's room is refused. The same with
// room made ahead for as many items, more, far more or fewer (-1: none).
TEST(Lines, MadeInPartsAreThePartsLinesInTurn) {
  for (const size_t n : {size_t{0}, size_t{5}, size_t{1000}})
    for (const long ahead : {-1L, 0L, 1L, 2L, 3L, 10L}) {
      SCOPED_TRACE(::testing::Message() << n << " items, room ahead for " << ahead << " halves");
      const size_t parts = n < 8 ? 1 : 8;
      const auto line_of = [](size_t i) { return std::u16string(i % 5, i % 2 ? u'行' : u'x'); };
      std::vector<std::u16string> model;
      for (size_t i = 0; i < n; ++i)
        if (i % 3 != 1) model.push_back(line_of(i));
      const auto make = [&](size_t, size_t from, size_t to, Lines::Part& p) {
        for (size_t i = from; i < to; ++i)
          if (i % 3 != 1) p.push_back(line_of(i));
      };
      Lines made = ahead < 0
                       ? Lines::InParts(n, parts, 4, make)
                       : Lines::InParts(n, parts, 4, make,
                                        Lines::RoomFor(n * static_cast<size_t>(ahead) / 2, 4));
      ExpectSame(made, model);
      for (size_t i = 0; i < model.size() && i < 600; ++i) {
        made.erase(0);
        model.erase(model.begin());
      }
      made.insert(0, u"新");
      model.insert(model.begin(), u"新");
      ExpectSame(made, model);
    }
  EXPECT_THROW(
      Lines::InParts(1, 1, 3, [](size_t, size_t, size_t, Lines::Part& p) { p.push_back(u"abcd"); }),
      std::length_error);
}

}  // namespace
}  // namespace qx::text
