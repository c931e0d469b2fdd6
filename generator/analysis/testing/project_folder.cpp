/*
 * Turns UTF-8 test texts into project files on disk and builds binary property files in memory.
 * WriteProject sends each entry down one of two ways, hexadecimal digits to raw bytes or text
 * through ProjectText, and both end in WriteBinary, which makes the folders. ReadFixture yields
 * the kind of list WriteProject takes, so a fixture tree can be copied out converted. MakeFrx
 * writes no file: its caller stores the bytes and puts the references into the form's text.
 */
#include "generator/analysis/testing/project_folder.h"

#include <iconv.h>

#include <cctype>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/text/text.h"

namespace qx::analysis::testing {

namespace fs = std::filesystem;

namespace {

std::string cp932_of(std::string_view utf8) {
  const auto bytes = text::to_cp932(text::from_utf8(utf8));
  if (!bytes) throw std::invalid_argument("no CP932 form: " + std::string(utf8));
  return *bytes;
}

void put16(std::string& out, std::size_t n) {
  out += static_cast<char>(n & 0xFF);
  out += static_cast<char>((n >> 8) & 0xFF);
}

}  // namespace

std::string ProjectText(std::string_view utf8) {
  std::string crlf;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // The CR of a CR LF pair is dropped because the LF adds its own below, so "a\r\nb\n" becomes
    // "a\r\nb\r\n" without doubled CRs. A CR with no LF after it is kept.
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    if (utf8[i] == '\n') crlf += '\r';
    crlf += utf8[i];
  }
  return cp932_of(crlf);
}

std::string Recoded(std::string_view bytes, const char* to, const char* from) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::invalid_argument(std::string("no ") + to);
  // The buffer never grows, so running out of room counts as a failed conversion, just like a bad
  // byte. Four bytes for each input byte plus 16 leave space for wider encodings.
  std::string in(bytes), out(bytes.size() * 4 + 16, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  size_t in_left = in.size(), out_left = out.size();
  // The second call, without input, writes the closing shift sequence that stateful encodings such
  // as ISO-2022-JP need at the end of a text.
  const bool whole = iconv(cd, &in_at, &in_left, &out_at, &out_left) != static_cast<size_t>(-1) &&
                     iconv(cd, nullptr, nullptr, &out_at, &out_left) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!whole) throw std::invalid_argument(std::string("not convertible to ") + to);
  out.resize(out.size() - out_left);
  return out;
}

void WriteBinary(const fs::path& file, std::string_view bytes) {
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream buffers, so a write error may show only at the flush; a failed open is caught here
  // too.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::vector<fs::path> WriteProject(const fs::path& root, const std::vector<ProjectFile>& files) {
  std::vector<fs::path> paths;
  for (const ProjectFile& f : files) {
    // A binary companion (a form's .frx) is kept as hexadecimal text.
    if (f.name.ends_with(".hex")) {
      paths.push_back(root / f.name.substr(0, f.name.size() - 4));
      std::string bytes;
      std::string digits;
      for (const char c : f.text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
      // Digits are taken in pairs, "41 0a" giving the bytes 41 and 0A; a last digit without a
      // partner is dropped.
      for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
      WriteBinary(paths.back(), bytes);
      continue;
    }
    paths.push_back(root / f.name);
    WriteBinary(paths.back(), ProjectText(f.text));
  }
  return paths;
}

std::vector<ProjectFile> ReadFixture(const fs::path& folder) {
  std::vector<ProjectFile> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read fixture " + e.path().string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    files.push_back({fs::relative(e.path(), folder).generic_string(), std::move(text)});
  }
  // Directory iteration has no set order, so sorting keeps the list the same from run to run.
  std::sort(files.begin(), files.end(),
            [](const ProjectFile& a, const ProjectFile& b) { return a.name < b.name; });
  return files;
}

Frx MakeFrx(std::string_view frx_name, const std::vector<FrxValue>& values) {
  Frx frx;
  for (const FrxValue& v : values) {
    const std::size_t at = frx.bytes.size();
    if (at > 0xFFFF) throw std::invalid_argument("offset beyond four hexadecimal digits");
    // Converted before measuring, because the stored length counts CP932 bytes, not UTF-8 ones.
    const std::string body = v.kind == FrxKind::Raw ? v.text : cp932_of(v.text);
    if (body.size() > 0xFFFF) throw std::invalid_argument("value longer than 65535 bytes");
    switch (v.kind) {
      case FrxKind::Plain:
        // A length byte of 255 marks the long form, so 254 is the longest short value: 254 bytes
        // start with FE, 255 bytes with FF FF 00.
        if (body.size() < 255) {
          frx.bytes += static_cast<char>(body.size());
        } else {
          frx.bytes += '\xFF';
          put16(frx.bytes, body.size());
        }
        break;
      case FrxKind::Dollar:
        put16(frx.bytes, body.size());
        put16(frx.bytes, 0);
        break;
      case FrxKind::Raw: break;
    }
    frx.bytes += body;
    char offset[8];
    std::snprintf(offset, sizeof offset, "%04X", static_cast<unsigned>(at));
    frx.offsets.push_back(static_cast<std::uint32_t>(at));
    frx.references.push_back((v.kind == FrxKind::Dollar ? "$\"" : "\"") + std::string(frx_name) +
                             "\":" + offset);
  }
  return frx;
}

}  // namespace qx::analysis::testing
