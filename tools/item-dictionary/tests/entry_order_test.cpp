// The order keys of the entry list made from a field's own bytes are the keys the list box makes
// of the field's text, over fields of every kind of byte a dictionary may hold; the first and
// last lines a first start shows are the whole order's, over codes in the shapes users' files
// have, offered one by one and looked for in a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/text/text.h"
#include "platform/testing/tests/support.h"
#include "tools/item-dictionary/dictionary_files.h"
#include "tools/item-dictionary/entry_ends.h"
#include "tools/item-dictionary/entry_order.h"

namespace qx::item_dictionary {
namespace {

// A field of `width` bytes of letters of either case, digits and marks, half-width kana, double-
// byte codes of any lead and trail (characters, trail bytes that are small letters, duplicate
// codes the code page writes otherwise, pairs that are no character), bytes that are no character
// and a lead byte at the field's end.
std::string RandomField(std::mt19937& random, size_t width) {
  const auto pick = [&](int from, int to) {
    return static_cast<char>(std::uniform_int_distribution<int>(from, to)(random));
  };
  std::string f;
  while (f.size() < width) {
    switch (random() % 6) {
      case 0: f += pick('a', 'z'); break;
      case 1: f += pick(' ', '~'); break;
      case 2: f += pick(0xA1, 0xDF); break;
      case 3: {
        const int lead = random() % 2 ? pick(0x81, 0x9F) & 0xFF : pick(0xE0, 0xFC) & 0xFF;
        f += static_cast<char>(lead);
        f += random() % 3 == 0 ? pick('a', 'z') : pick(0x40, 0xFC);
        break;
      }
      case 4: f += "\x88\x9f\x8a\xbf"; break;  // 亜漢
      default: {
        const char odd[] = {'\x80', '\xA0', '\xFD', '\xFE', '\xFF'};
        f += odd[random() % sizeof odd];
      }
    }
  }
  f.resize(width);
  return f;
}

TEST(FieldKeyTest, IsTheListBoxsKeyOfTheFieldsTextAndItsHeadOrdersAsIt) {
  std::mt19937 random(11);
  int kept = 0, odd = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string field = RandomField(random, 8 + random() % 33);
    std::string ours, box;
    FieldKey(ours, field);
    qx::forms::AppendListKey(box, qx::text::from_cp932(field));
    ASSERT_EQ(ours, box) << i;
    if (GoesTheBoxsWay(field.data(), field.size())) {
      ++odd;
      continue;
    }
    ++kept;
    EXPECT_EQ(KeyHead(field.data()), PaddedHead(ours)) << i;
  }
  // Both ways were taken.
  EXPECT_GT(kept, 100);
  EXPECT_GT(odd, 100);
}

// Codes of a field 16 bytes wide, one a record, in a shape of users' files.
struct ShapeCase {
  const char* name;
  std::string (*code)(int n, int count, std::mt19937& random);
};

std::string Digits(int k) { return std::to_string(k); }

const ShapeCase kShapes[] = {
    {"Ascending",
     [](int n, int, std::mt19937&) {
       return "item" + std::string(7 - Digits(n).size(), '0') + Digits(n);
     }},
    {"Descending",
     [](int n, int count, std::mt19937&) {
       return "item" + std::string(7 - Digits(count - n).size(), '0') + Digits(count - n);
     }},
    {"SharedPrefix", [](int, int, std::mt19937& r) { return "txtCustomerN" + Digits(r() % 500); }},
    {"KanjiAfterTheFirstLetter",
     [](int, int, std::mt19937& r) {
       return std::string(r() % 2 ? "k" : "K") + "\x95\x69" + Digits(r() % 300);
     }},
    {"RepeatedInEitherCase",
     [](int, int, std::mt19937& r) {
       return std::string(r() % 2 ? "abc" : "ABC") + Digits(r() % 3);
     }},
    {"AnyBytes", [](int, int, std::mt19937& r) { return RandomField(r, 16); }},
};

class OrderEndsTest : public ::testing::TestWithParam<ShapeCase> {};

// Offered the records one by one, as the start's look offers them, the ends keep the whole order's
// first and last lines (equal keys in file order), and the count.
TEST_P(OrderEndsTest, KeepTheWholeOrdersFirstAndLastLines) {
  std::mt19937 random(5);
  for (const int count : {1, 40, 41, 300, 2000}) {
    constexpr size_t kLines = 40;
    std::vector<std::string> fields;
    for (int n = 0; n < count; ++n) {
      std::string f = GetParam().code(n, count, random);
      f.resize(16, ' ');
      fields.push_back(f);
    }
    OrderEnd first(false, kLines), last(true, kLines);
    Keyed probe;
    for (int n = 0; n < count; ++n) Offer(first, last, fields[n], n + 1, probe);
    std::vector<Keyed> least, most;
    first.MoveTo(least);
    last.MoveTo(most);
    const ListHead head = HeadOf(count, std::move(least), std::move(most), kLines);
    std::vector<int32_t> order(fields.size());
    std::iota(order.begin(), order.end(), 1);
    std::vector<std::string> keys;
    for (const std::string& f : fields) {
      keys.emplace_back();
      qx::forms::AppendListKey(keys.back(), qx::text::from_cp932(f));
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return keys[a - 1] < keys[b - 1]; });
    const size_t n = std::min(kLines, order.size());
    EXPECT_EQ(head.lines, count);
    EXPECT_EQ(head.places, std::vector<int32_t>(order.begin(), order.begin() + n)) << count;
    EXPECT_EQ(head.tail, std::vector<int32_t>(order.end() - n, order.end())) << count;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, OrderEndsTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

class ReadHeadTest : public ::testing::TestWithParam<ShapeCase> {};

// The look a first start takes at a dictionary large enough for several threads and stretches
// of records (deleted entries among them) finds the whole order's first and last lines and the
// count, of the entries before the first record not whole wherever that lies: none, the first,
// either side of a stretch's end, among a stretch's last lines (looked at first), the last.
TEST_P(ReadHeadTest, FindsTheFirstAndLastLinesOfTheEntriesBeforeTheFirstRecordNotWhole) {
  constexpr int kCount = 140000;
  constexpr size_t kLines = 40;
  std::mt19937 random(7);
  std::string bytes;
  std::vector<std::string> keys;
  std::vector<bool> live;
  bytes.reserve(static_cast<size_t>(kCount) * DictEntry::kLength);
  for (int n = 0; n < kCount; ++n) {
    std::string code = GetParam().code(n, kCount, random);
    code.resize(static_cast<size_t>(DictEntry::kCode.width), ' ');
    live.push_back(n % 11 != 5);
    std::string record = (live.back() ? "1" : "0") + code;
    record.resize(DictEntry::kLength - 2, ' ');
    bytes += record + "\r\n";
    keys.emplace_back();
    qx::forms::AppendListKey(keys.back(), qx::text::from_cp932(code));
  }
  const std::string path = ::testing::TempDir() + "read-head-" + GetParam().name + ".dct";
  for (const int cut : {0, 1, 16384, 16385, 2 * 16384 - 20, 70000, kCount}) {
    std::string damaged = bytes;
    if (cut != 0)
      damaged.replace(static_cast<size_t>(cut - 1) * DictEntry::kLength + 50, 10,
                      std::string(10, '\0'));
    qx::testing::WriteBytes(path, damaged);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::atomic<bool> stop{false};
    const std::optional<ListHead> head = ReadHead(fd, kCount, kLines, stop);
    ::close(fd);
    ASSERT_TRUE(head) << cut;
    std::vector<int32_t> order;
    for (int32_t p = 1; p <= (cut == 0 ? kCount : cut - 1); ++p)
      if (live[static_cast<size_t>(p - 1)]) order.push_back(p);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return keys[a - 1] < keys[b - 1]; });
    const size_t n = std::min(kLines, order.size());
    EXPECT_EQ(head->lines, static_cast<int32_t>(order.size())) << cut;
    EXPECT_EQ(head->places, std::vector<int32_t>(order.begin(), order.begin() + n)) << cut;
    EXPECT_EQ(head->tail, std::vector<int32_t>(order.end() - n, order.end())) << cut;
  }
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Shapes, ReadHeadTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::item_dictionary
