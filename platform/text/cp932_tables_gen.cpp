// Build step: asks iconv's CP932 converter for every code and writes the tables of
// cp932_tables.h as a C++ source file, the path given as the only argument.
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Tables {
  std::array<char16_t, 0x100> single{};
  std::array<bool, 0x100> lead{};
  std::vector<char16_t> pair = std::vector<char16_t>(0x10000, 0);
  std::vector<std::uint16_t> encode = std::vector<std::uint16_t>(0x10000, 0);
};

// The one UTF-16 unit iconv makes of the bytes; 0 when it refuses them or makes anything else.
char16_t decode(iconv_t cd, const unsigned char* bytes, size_t n) {
  char in[2] = {static_cast<char>(bytes[0]), n > 1 ? static_cast<char>(bytes[1]) : '\0'};
  char out[8];
  char* ip = in;
  char* op = out;
  size_t il = n, ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (r == static_cast<size_t>(-1) || il != 0 || sizeof out - ol != 2) return 0;
  return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                               (static_cast<unsigned char>(out[1]) << 8));
}

Tables build(iconv_t cd) {
  Tables t;
  for (int b = 0; b < 0x100; ++b) {
    t.lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (t.lead[b]) continue;
    unsigned char c = static_cast<unsigned char>(b);
    char16_t u = decode(cd, &c, 1);
    if (u != 0 || b == 0) {
      t.single[b] = u;
      if (t.encode[u] == 0) t.encode[u] = static_cast<std::uint16_t>(b);
    }
  }
  for (int l = 0x81; l <= 0xFC; ++l) {
    if (!t.lead[l]) continue;
    for (int tr = 0x40; tr <= 0xFC; ++tr) {
      unsigned char bytes[2] = {static_cast<unsigned char>(l), static_cast<unsigned char>(tr)};
      t.pair[l << 8 | tr] = decode(cd, bytes, 2);
    }
  }
  // Several codes share a character. The code page writes a single byte first, then the lowest
  // code, except that the NEC-selected IBM rows (0xED, 0xEE) give way to the IBM rows.
  for (int pass = 0; pass < 2; ++pass) {
    for (int code = 0x8100; code < 0x10000; ++code) {
      char16_t u = t.pair[code];
      bool nec_ibm = (code >> 8) == 0xED || (code >> 8) == 0xEE;
      if (u == 0 || nec_ibm != (pass == 1) || t.encode[u] != 0) continue;
      t.encode[u] = static_cast<std::uint16_t>(code);
    }
  }
  return t;
}

template <class T>
void write_array(std::ostream& out, const char* decl, const T* values, size_t n) {
  out << decl << " = {";
  for (size_t i = 0; i < n; ++i) {
    if (i % 16 == 0) out << "\n   ";
    out << ' ' << static_cast<unsigned>(values[i]) << ',';
  }
  out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "iconv has no CP932 table\n");
    return 1;
  }
  const Tables t = build(cd);
  iconv_close(cd);

  // Written beside the target and renamed, so a failed run leaves no half file behind.
  const std::string path = argv[1], part = path + ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    out << "// Generated at build time from iconv's CP932 converter by cp932_tables_gen.cpp.\n"
           "#include \"platform/text/cp932_tables.h\"\n\nnamespace qx::text::cp932 {\n\n";
    write_array(out, "const char16_t kSingle[0x100]", t.single.data(), t.single.size());
    write_array(out, "const bool kLead[0x100]", t.lead.data(), t.lead.size());
    write_array(out, "const char16_t kPair[0x10000]", t.pair.data(), t.pair.size());
    write_array(out, "const std::uint16_t kEncode[0x10000]", t.encode.data(), t.encode.size());
    out << "\n}  // namespace qx::text::cp932\n";
    if (!out.flush()) {
      std::fprintf(stderr, "cannot write %s\n", part.c_str());
      return 1;
    }
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) {
    std::perror(path.c_str());
    return 1;
  }
  return 0;
}
