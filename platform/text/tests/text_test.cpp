#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/testing/odd_names.h"
#include "platform/testing/tests/support.h"

using namespace qx::text;

namespace {

std::string hex(const std::string& b) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : b) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

TEST(Cp932, RoundTripsTheCharactersThatOtherCodePagesGetWrong) {
  struct Case {
    const char16_t* text;
    const char* bytes;
  } cases[] = {
      {u"～", "8160"},       {u"－", "817C"}, {u"＼", "815F"},     {u"ソ", "835C"}, {u"表", "955C"},
      {u"ｱｲｳﾞ", "B1B2B3DE"}, {u"\\", "5C"},   {u"~", "7E"},        {u"①", "8740"},  {u"纊", "FA5C"},
      {u"ⅰ", "FA40"},        {u"Ⅰ", "8754"},  {u"\uFFE2", "81CA"}, {u"", ""},
  };
  for (const Case& c : cases) {
    auto bytes = to_cp932(c.text);
    ASSERT_TRUE(bytes) << to_utf8(c.text);
    EXPECT_EQ(hex(*bytes), c.bytes) << to_utf8(c.text);
    EXPECT_EQ(from_cp932(*bytes), c.text);
  }
}

TEST(Cp932, RefusesCharactersWithoutAForm) {
  EXPECT_FALSE(to_cp932(u"a\u00E9"));  // é
  EXPECT_FALSE(to_cp932(u"\U0001F600"));
  EXPECT_FALSE(has_cp932(u'\u00E9'));
  EXPECT_TRUE(is_cp932(u"漢字ｶﾅabc"));
  EXPECT_EQ(to_cp932_lossy(u"a\u00E9b"), "a?b");
}

// What input methods and pastes bring in for symbols the code page writes with other characters.
TEST(Cp932, InputFormsOfSymbolsBecomeTheCodePagesCharacters) {
  struct Case {
    char16_t in, out;
    const char* bytes;
  } cases[] = {
      {u'\u00A5', u'\\', "5C"},
      {u'\u301C', u'\uFF5E', "8160"},
      {u'\u2212', u'\uFF0D', "817C"},
      {u'\u2016', u'\u2225', "8161"},
      {u'\u2014', u'\u2015', "815C"},
      {u'\u00A2', u'\uFFE0', "8191"},
      {u'\u00A3', u'\uFFE1', "8192"},
      {u'\u00AC', u'\uFFE2', "81CA"},
      // Kana an input method gives that the code page holds only as their katakana twins.
      {u'\u3094', u'\u30F4', "8394"},
      {u'\u3095', u'\u30F5', "8395"},
      {u'\u3096', u'\u30F6', "8396"},
      {u'\u3099', u'\u309B', "814A"},
      {u'\u309A', u'\u309C', "814B"},
      {u'\u30A0', u'\uFF1D', "8181"},
  };
  ustring typed = u"a", held = u"a";
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_input(c.in), c.out) << int(c.in);
    EXPECT_TRUE(has_cp932(c.in)) << int(c.in);
    const auto bytes = to_cp932(ustring(1, c.out));
    ASSERT_TRUE(bytes) << int(c.in);
    EXPECT_EQ(hex(*bytes), c.bytes) << int(c.in);
    EXPECT_EQ(to_cp932(ustring(1, c.in)), bytes) << int(c.in);
    EXPECT_EQ(from_cp932(*bytes), ustring(1, c.out)) << int(c.in);
    typed += c.in;
    held += c.out;
  }
  EXPECT_EQ(normalize_input(typed + u"漢ｱ"), held + u"漢ｱ");
}

// Every kana of the hiragana and katakana blocks is held by the code page itself or by its twin,
// but for the few with no form of one character (ヷ ヸ ヹ ヺ, the ligatures ゟ ヿ, and the
// unassigned U+3097, U+3098): those are refused at input, never written as something else.
TEST(Cp932, EveryKanaHasAFormOrIsOneOfTheFewWithout) {
  const ustring without = u"\u3097\u3098\u309F\u30F7\u30F8\u30F9\u30FA\u30FF";
  for (char16_t c = u'\u3041'; c <= u'\u30FF'; ++c)
    EXPECT_EQ(has_cp932(c), without.find(c) == ustring::npos) << "U+" << std::hex << int(c);
}

TEST(Cp932, DamagedBytesDecodeWithTheirWidthKept) {
  // A lone lead byte at the end, an undefined pair, an undefined single byte.
  ustring s =
      from_cp932(std::string("\x82\xA0"
                             "\x85\x40"
                             "\xFD"
                             "\x82",
                             6));
  EXPECT_EQ(s, u"あ・??");
  EXPECT_EQ(byte_width(s), 6);
}

// A column cut reads the characters that fit in its bytes, as the whole text read would begin,
// over letters, kana, kanji, damaged bytes and a lone lead byte, at each place across an
// eight-byte boundary and at each width.
TEST(Cp932, ColumnsReadAsTheWholeTextBegins) {
  for (const std::string& head :
       {std::string(), std::string("ABCDEFG"), std::string("20261217"), std::string(15, 'x')})
    for (const std::string& odd :
         {std::string(), std::string("\x95\x69"), std::string("\xB1"), std::string("\xFD"),
          std::string("\x85\x40"), std::string("\x82"), std::string("\x7F")})
      for (const std::string& tail : {std::string(), std::string("0123456789 abc")})
        for (size_t at = 0; at <= head.size(); ++at) {
          const std::string bytes = head.substr(0, at) + odd + head.substr(at) + tail;
          const ustring whole = from_cp932(bytes);
          for (long columns = 0; columns <= static_cast<long>(bytes.size()) + 1; ++columns) {
            ustring expected = u"<";
            long used = 0;
            for (char16_t c : whole) {
              if (used + char_bytes(c) > columns) break;
              expected += c;
              used += char_bytes(c);
            }
            ustring got = u"<";
            ASSERT_EQ(append_from_cp932_within(got, bytes, columns), used) << hex(bytes);
            ASSERT_EQ(got, expected) << hex(bytes) << " within " << columns;
          }
        }
}

// Bytes are kept when they come back as themselves through UTF-16: every byte and every pair of
// bytes, and each of those behind a kanji, a blank and a lone lead byte, and inside a field's
// width of letters, at each place across an eight-byte boundary.
TEST(Cp932, KeptBytesAreThoseThatComeBackAsThemselves) {
  const auto comes_back = [](const std::string& bytes) {
    return to_cp932(from_cp932(bytes)) == std::optional<std::string>(bytes);
  };
  for (const std::string& head :
       {std::string(), std::string("\x95\x69"), std::string(" "), std::string("\x82"),
        std::string("ABCDEFG"), std::string("k\x95\x69item"), std::string(15, 'x')})
    for (const std::string& tail : {std::string(), std::string("0123456789 abc")})
      for (unsigned a = 0; a < 256; ++a)
        for (int b = -1; b < 256; ++b) {
          std::string bytes = head + static_cast<char>(a);
          if (b >= 0) bytes += static_cast<char>(b);
          bytes += tail;
          ASSERT_EQ(cp932_kept(bytes), comes_back(bytes)) << hex(bytes);
        }
}

TEST(ByteWidth, CountsCodePageBytes) {
  EXPECT_EQ(byte_width(u"abc"), 3);
  EXPECT_EQ(byte_width(u"漢字"), 4);
  EXPECT_EQ(byte_width(u"ｱｲｳ"), 3);
  EXPECT_EQ(byte_width(u""), 0);
  EXPECT_EQ(byte_width(u"ＡＢ12"), 6);
}

TEST(ByteWidth, CutsByBytesAndBlanksASplitCharacter) {
  struct Case {
    const char* what;
    ustring got, want;
  } cases[] = {
      {"left whole", left_bytes(u"漢字ab", 4), u"漢字"},
      {"left split", left_bytes(u"漢字ab", 3), u"漢 "},
      {"left more than all", left_bytes(u"漢字ab", 99), u"漢字ab"},
      {"left zero", left_bytes(u"漢字", 0), u""},
      {"right whole", right_bytes(u"漢字ab", 2), u"ab"},
      {"right split", right_bytes(u"漢字ab", 5), u" 字ab"},
      {"right more than all", right_bytes(u"ab", 5), u"ab"},
      {"mid whole", mid_bytes(u"漢字ab", 3, 2), u"字"},
      {"mid both ends split", mid_bytes(u"漢字ab", 2, 2), u"  "},
      {"mid to end", mid_bytes(u"漢字ab", 5), u"ab"},
      {"mid beyond end", mid_bytes(u"漢字ab", 9, 2), u""},
      {"mid none, from inside a character", mid_bytes(u"漢字ab", 2, 0), u""},
      {"fit pad left", fit_bytes(u"漢", 5, true), u"   漢"},
      {"fit pad right", fit_bytes(u"漢", 5, false), u"漢   "},
      {"fit cut right-aligned", fit_bytes(u"漢字ab", 3, true), u" ab"},
      {"fit cut left-aligned", fit_bytes(u"a漢字", 4, false), u"a漢 "},
  };
  for (const Case& c : cases) EXPECT_EQ(to_utf8(c.got), to_utf8(c.want)) << c.what;
  // A cut is exactly as wide as asked.
  for (long n = 0; n <= 7; ++n) EXPECT_EQ(byte_width(left_bytes(u"a漢字b", n)), std::min(n, 6L));
}

TEST(ByteWidth, CharsInBytes) {
  EXPECT_EQ(chars_in_bytes(u"a漢b", 0), 0);
  EXPECT_EQ(chars_in_bytes(u"a漢b", 2), 1);  // the cut falls inside 漢
  EXPECT_EQ(chars_in_bytes(u"a漢b", 3), 2);
  EXPECT_EQ(chars_in_bytes(u"a漢b", 9), 3);
}

TEST(Utf8, RoundTrips) {
  for (const char16_t* s : {u"", u"abc", u"漢字ｶﾅ～", u"\U0001F600x"})
    EXPECT_EQ(from_utf8(to_utf8(s)), s);
  EXPECT_EQ(from_utf8("a\xFF"
                      "b"),
            u"a\uFFFDb");
}

TEST(BasicStrings, BehaveAsTheLanguageDoes) {
  EXPECT_EQ(Len(u"漢a"), 2);
  EXPECT_EQ(Left(u"abc", 2), u"ab");
  EXPECT_EQ(Left(u"abc", 9), u"abc");
  EXPECT_EQ(Right(u"abc", 2), u"bc");
  EXPECT_EQ(Mid(u"abcdef", 2, 3), u"bcd");
  EXPECT_EQ(Mid(u"abcdef", 5), u"ef");
  EXPECT_EQ(Mid(u"abc", 7), u"");
  EXPECT_EQ(InStr(u"a\\b\\", u"\\"), 2);
  EXPECT_EQ(InStr(3, u"a\\b\\", u"\\"), 4);
  EXPECT_EQ(InStr(u"abc", u"x"), 0);
  EXPECT_EQ(InStr(2, u"abc", u""), 2);
  EXPECT_EQ(Trim(u"\u3000 a b \t "), u"\u3000 a b \t");  // only U+0020 is trimmed
  EXPECT_EQ(LTrim(u"  a "), u"a ");
  EXPECT_EQ(RTrim(u"  a "), u"  a");
  EXPECT_EQ(UCase(u"abｚ漢"), u"ABＺ漢");
  EXPECT_EQ(LCase(u"ABＺ"), u"abｚ");
  EXPECT_EQ(AscW(u"A"), 65);
  EXPECT_EQ(AscW(u""), 0);
  EXPECT_EQ(ChrW(0x6F22), u"漢");
  EXPECT_EQ(Space(3), u"   ");
  EXPECT_EQ(String(2, u'*'), u"**");
  EXPECT_EQ(Replace(u"a-b-c", u"-", u"/"), u"a/b/c");
}

TEST(StableByteOrder, SortsBytesUnsignedPrefixFirstAndKeepsEqualKeysInOrder) {
  using std::string;
  const string head(32, 'x');  // keys alike in the 32 bytes compared first
  const std::vector<string> keys = {
      "b",        "\x82\xa0", "a", string("a\0", 2), "",         "b", head + "b",
      head + "a", head,       "a", "\x7f",           head + "a",
  };
  // Positions: "" ; "a" 2, 9 ; "a\0" ; "b" 0, 5 ; x32 ; x32 "a" 7, 11 ; x32 "b" ; 0x7F ; 0x82 0xA0.
  EXPECT_EQ(StableByteOrder({keys.begin(), keys.end()}),
            (std::vector<size_t>{4, 2, 9, 3, 0, 5, 8, 7, 11, 6, 10, 1}));
  EXPECT_TRUE(StableByteOrder({}).empty());
  // Long enough to be sorted in parts side by side: the order of one stable sort.
  std::vector<std::string_view> many;
  for (size_t i = 0; i < 70001; ++i) many.push_back(keys[i * 5 % keys.size()]);
  std::vector<size_t> expect(many.size());
  for (size_t i = 0; i < expect.size(); ++i) expect[i] = i;
  std::stable_sort(expect.begin(), expect.end(), [&](size_t a, size_t b) {
    return std::lexicographical_compare(
        many[a].begin(), many[a].end(), many[b].begin(), many[b].end(), [](char x, char y) {
          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
  });
  EXPECT_EQ(StableByteOrder(many), expect);
}

}  // namespace

TEST(Utf8, IllFormedBytesNeverReadAsAnotherCharacter) {
  // An overlong "/" would turn one name into a path of two.
  EXPECT_EQ(from_utf8("a\xC0\xAF"
                      "b"),
            u"a\uFFFD\uFFFDb");
  EXPECT_EQ(from_utf8("\xE0\x80\xAF"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(from_utf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");            // a surrogate's bytes
  EXPECT_EQ(from_utf8("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");  // above U+10FFFF
  EXPECT_EQ(from_utf8("\xE3\x81"), u"\uFFFD\uFFFD");
  EXPECT_EQ(from_utf8("\xE3\x81\x82\xF0\x9F\x98\x80"), u"あ\U0001F600");
}

TEST(HostBytes, EveryByteStringComesBackAsItWas) {
  std::vector<std::string> names = {"",
                                    "plain",
                                    "\xEF\xBF\xBD",
                                    "\xED\xA0\x80",
                                    "\xED\xB3\xBF",
                                    "\xF0\x9F\x98\x80\xFF",
                                    "\xC0\xAF",
                                    "\xE3\x81",
                                    "\x8A\xBF\x8E\x9A"};
  for (int b = 0; b < 256; ++b) names.push_back(std::string(1, static_cast<char>(b)) + "x");
  std::uint32_t seed = 12345;
  for (int n = 0; n < 2000; ++n) {
    std::string s;
    const int len = static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % 9;
    for (int k = 0; k < len; ++k) {
      seed = seed * 1103515245u + 12345u;
      // Bias towards the bytes UTF-8 cares about.
      static const unsigned char kPick[] = {0x61, 0x2F, 0x80, 0xBF, 0xC0, 0xC2, 0xE3,
                                            0xED, 0xEF, 0xF0, 0xF4, 0xFF, 0x81, 0xA0};
      s += static_cast<char>(kPick[(seed >> 16) % sizeof kPick]);
    }
    names.push_back(s);
  }
  std::set<ustring> texts;
  for (const std::string& b : names) {
    const ustring t = from_host(b);
    EXPECT_EQ(hex(to_host(t)), hex(b));
    texts.insert(t);
  }
  // Different bytes are different texts.
  std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(texts.size(), distinct.size());
}

TEST(HostBytes, WellFormedNamesReadAsTheirCharactersAndOddBytesAreEscapedWhenShown) {
  for (const qx::testing::OddName& n : qx::testing::OddNames()) {
    const ustring t = from_host(n.bytes);
    EXPECT_EQ(escaped(t), n.shown) << n.what;
    if (!n.twin.empty()) {
      EXPECT_NE(t, from_host(n.twin)) << n.what;
      EXPECT_TRUE(carries_bytes(t)) << n.what;
    } else {
      EXPECT_FALSE(carries_bytes(t)) << n.what;
    }
  }
  EXPECT_EQ(from_host("\xE6\x97\xA5\xF0\x9F\x98\x80"), u"日\U0001F600");
  EXPECT_EQ(escaped(u"\U0001F600"), u"\U0001F600");
  // A lone surrogate no host name gives shows as the bytes it is written as.
  EXPECT_EQ(escaped(u"a\xD800"), u"a<ED A0 80>");
  EXPECT_EQ(escaped(from_host("\xFF"
                              "\xE6\x97\xA5\xC0\xAF")),
            u"<FF>日<C0 AF>");
  EXPECT_EQ(to_host(u"a\xD800"), "a\xED\xA0\x80");
}

namespace {

// Keys as their eight bytes at a time.
class Words : public ByteKeys {
 public:
  explicit Words(const std::vector<std::string_view>& keys) : keys_(keys) {}
  size_t size() const override { return keys_.size(); }
  std::uint64_t word(size_t i, size_t from, std::uint32_t& left) const override {
    const std::string_view rest = keys_[i].substr(from);
    std::uint64_t w = 0;
    for (size_t k = 0; k < 8; ++k)
      w = w << 8 | (k < rest.size() ? static_cast<unsigned char>(rest[k]) : 0u);
    left = static_cast<std::uint32_t>(std::min<size_t>(rest.size(), 9));
    return w;
  }

 private:
  const std::vector<std::string_view>& keys_;
};

// Keys that share long heads, run out at and around each eighth byte, hold NUL and high bytes and
// repeat, in lists short and long enough to be sorted in ranges (a third of them alike in their
// first eight bytes, or all of them, a few of those lacking some of the head), and the same keys
// in order already, backwards, or nearly so: the order of one stable sort of the bytes taken
// unsigned, whether the keys are strings or given eight bytes at a time, or given as values.
TEST(StableByteOrder, IsTheStableSortOfTheBytesOverGeneratedKeys) {
  std::uint32_t seed = 7;
  auto draw = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  const std::string alphabet(
      "\0\x01"
      "A a\x7f\x80\x82\xa0\xff",
      10);
  const auto check = [](const std::vector<std::string>& owned, const std::string& what) {
    const size_t count = owned.size();
    const std::vector<std::string_view> keys(owned.begin(), owned.end());
    std::vector<size_t> expect(keys.size());
    for (size_t i = 0; i < expect.size(); ++i) expect[i] = i;
    std::stable_sort(expect.begin(), expect.end(), [&](size_t a, size_t b) {
      return std::lexicographical_compare(
          keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
          });
    });
    EXPECT_EQ(StableByteOrder(keys), expect) << what;
    EXPECT_EQ(StableByteOrder(Words(keys)), expect) << what << ", given by words";
    // The same order given as a value of each key.
    std::vector<int32_t> values(count), in_order;
    for (size_t i = 0; i < count; ++i) values[i] = static_cast<int32_t>(i * 3 + 1);
    for (size_t i : expect) in_order.push_back(values[i]);
    EXPECT_EQ(StableByteOrder(Words(keys), values), in_order) << what << ", as values";
    return expect;
  };
  // Also every key behind one long head.
  const std::pair<size_t, size_t> lists[] = {{0, 0},      {1, 0},      {2, 0},      {17, 0},
                                             {1000, 0},   {70001, 0},  {240000, 0}, {1000, 41},
                                             {70001, 41}, {70001, 15}, {240000, 23}};
  for (auto [count, shared] : lists) {
    std::vector<std::string> owned;
    owned.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      // Many alike in their first 8, 16, 24 bytes.
      std::string key = std::string(shared, 's') + std::string(draw(3) == 0 ? 24 : draw(4), 'x');
      // A few without the head, or with only some of it: before and after every key with it.
      if (shared > 0 && draw(20011) == 0) key = std::string(draw(shared + 1), 's') + "rt"[draw(2)];
      const size_t tail = draw(19);
      for (size_t k = 0; k < tail; ++k)
        key.push_back(alphabet[draw(draw(2) ? 3 : alphabet.size())]);
      owned.push_back(std::move(key));
    }
    const std::string what =
        std::to_string(count) + " keys, " + std::to_string(shared) + " bytes alike";
    const std::vector<size_t> order = check(owned, what);
    if (count > 70001 || (count == 70001 && shared == 15)) continue;
    // The same keys as a file that grew in their order holds them (repeated keys side by side),
    // backwards, each once backwards, and in order but for two neighbours or the ends swapped;
    // of the lists sorted in parts side by side, one with a head and one without.
    std::vector<std::string> sorted;
    for (size_t i : order) sorted.push_back(owned[i]);
    check(sorted, what + ", in order");
    check(std::vector<std::string>(sorted.rbegin(), sorted.rend()), what + ", backwards");
    std::vector<std::string> once = sorted;
    once.erase(std::unique(once.begin(), once.end()), once.end());
    check(std::vector<std::string>(once.rbegin(), once.rend()), what + ", each once backwards");
    if (count < 2) continue;
    for (size_t at : {size_t{0}, count / 2 - 1, count - 2}) {
      std::vector<std::string> swapped = sorted;
      std::swap(swapped[at], swapped[at + 1]);
      check(swapped, what + ", two neighbours swapped at " + std::to_string(at));
    }
    std::vector<std::string> ends = once;
    std::swap(ends.front(), ends.back());
    check(ends, what + ", the ends swapped");
  }
}

// Parts side by side, whoever takes them: each part runs once over its own slice, the slices
// cover every item once, over calls in a row (the threads kept between them), from several
// threads at once, and from within a part; once idle, the process is left with its own thread.
TEST(SideBySide, RunsEachPartOnceOverItsSliceAndLeavesNoThreadWhenIdle) {
  const auto check = [](size_t n, size_t parts) {
    std::mutex m;
    std::vector<std::pair<size_t, size_t>> slices(parts, {1, 0});
    std::vector<int> runs(parts, 0);
    SideBySide(n, parts, [&](size_t part, size_t from, size_t to) {
      const std::lock_guard<std::mutex> hold(m);
      ++runs[part];
      slices[part] = {from, to};
    });
    for (size_t p = 0; p < parts; ++p) {
      EXPECT_EQ(runs[p], 1) << n << " items, part " << p << " of " << parts;
      EXPECT_EQ(slices[p].first, p == 0 ? 0 : slices[p - 1].second) << n << "/" << parts;
    }
    EXPECT_EQ(slices[parts - 1].second, n) << n << "/" << parts;
  };
  for (int turn = 0; turn < 20; ++turn)
    for (size_t n : {0, 1, 7, 10000})
      for (size_t parts : {1, 3, 8, 64}) check(n, parts);
  // Callers at once, each part of theirs also cut in parts.
  std::vector<std::thread> callers;
  std::atomic<long long> total{0};
  for (int c = 0; c < 4; ++c)
    callers.emplace_back([&] {
      for (int turn = 0; turn < 50; ++turn)
        SideBySide(1000, 16, [&](size_t, size_t from, size_t to) {
          SideBySide(to - from, 4, [&](size_t, size_t a, size_t b) {
            total += static_cast<long long>(b - a);
          });
        });
    });
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(total.load(), 4LL * 50 * 1000);
  int threads = qx::testing::ThreadCount();
  for (int waited = 0; threads > 1 && waited < 200; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    threads = qx::testing::ThreadCount();
  }
  EXPECT_EQ(threads, 1);
}

}  // namespace
