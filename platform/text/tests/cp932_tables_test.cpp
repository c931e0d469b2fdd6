// The CP932 tables compiled into the library against iconv's CP932 converter, asked here at test
// time: every single byte, every lead and trail pair, every UTF-16 unit.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "platform/text/text.h"

namespace qx::text {
namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The whole input converted, or nothing when iconv refuses any of it.
  std::optional<std::string> operator()(std::string in) {
    char out[16];
    char* ip = in.data();
    char* op = out;
    size_t il = in.size(), ol = sizeof out;
    size_t r = iconv(cd_, &ip, &il, &op, &ol);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (r == static_cast<size_t>(-1) || il != 0) return std::nullopt;
    return std::string(out, sizeof out - ol);
  }

 private:
  iconv_t cd_;
};

std::string utf16le(char16_t c) { return {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)}; }

// What iconv reads the bytes as, when that is one UTF-16 unit.
std::optional<char16_t> iconv_char(Iconv& decode, const std::string& bytes) {
  std::optional<std::string> out = decode(bytes);
  if (!out || out->size() != 2) return std::nullopt;
  return static_cast<char16_t>(static_cast<unsigned char>((*out)[0]) |
                               static_cast<unsigned char>((*out)[1]) << 8);
}

bool is_lead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

struct Cp932Tables : ::testing::Test {
  void SetUp() override {
    if (!decode.ok() || !encode.ok()) GTEST_SKIP() << "this iconv has no CP932 table";
  }
  Iconv decode{"UTF-16LE", "CP932"};
  Iconv encode{"CP932", "UTF-16LE"};
};

TEST_F(Cp932Tables, SingleBytesDecodeAsIconvReadsThem) {
  for (int b = 0; b < 0x100; ++b) {
    const std::string bytes(1, static_cast<char>(b));
    // A lead byte with nothing after it is damaged, whatever iconv would make of it.
    const std::optional<char16_t> want = is_lead(b) ? std::nullopt : iconv_char(decode, bytes);
    EXPECT_EQ(from_cp932(bytes), ustring(1, want.value_or(u'?'))) << "byte " << b;
  }
}

TEST_F(Cp932Tables, EveryLeadAndTrailPairDecodesAsIconvReadsIt) {
  for (int lead = 0; lead < 0x100; ++lead) {
    if (!is_lead(lead)) continue;
    for (int trail = 0; trail < 0x100; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const std::optional<char16_t> want = iconv_char(decode, bytes);
      ASSERT_EQ(from_cp932(bytes), ustring(1, want.value_or(u'\u30FB')))
          << "bytes " << lead << " " << trail;
    }
  }
}

// Where several codes share a character, iconv writes the one the code page writes (a single
// byte, then the lowest code, the IBM rows before the NEC-selected IBM rows). A character iconv
// only fits to a code that reads back as another one (U+00A2 to ￠) has no form.
TEST_F(Cp932Tables, EveryUtf16UnitEncodesAsIconvWritesItOrHasNoForm) {
  for (int unit = 0; unit < 0x10000; ++unit) {
    const char16_t c = normalize_input(static_cast<char16_t>(unit));
    std::optional<std::string> want = encode(utf16le(c));
    if (want && iconv_char(decode, *want) != c) want.reset();
    ASSERT_EQ(to_cp932(ustring(1, static_cast<char16_t>(unit))), want) << "unit " << unit;
    ASSERT_EQ(has_cp932(static_cast<char16_t>(unit)), want.has_value()) << "unit " << unit;
  }
}

}  // namespace
}  // namespace qx::text
