// Project folders for tests of the analysis: files written from UTF-8 texts as the development
// environment leaves them (CP932, lines ending in CR LF), and the binary property files (.FRX)
// that form files point into.
//
//   WriteProject(folder, {{"Order.vbp", "Type=Exe\nForm=FR_A.frm\n"},
//                         {"FR_A.frm", "VERSION 5.00\n..." + frx.references[0] + "\n..."}});
//   WriteBinary(folder / "FR_A.frx", frx.bytes);
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qx::analysis::testing {

// A file of a project: its name below the project folder ("/" between folders) and its UTF-8 text.
struct ProjectFile {
  std::string name;
  std::string text;
};

// The text as the file's bytes: CP932, every line end (LF or CR LF) made CR LF; the end stays as
// written, so a last line without one can be made. A character with no CP932 form throws
// std::invalid_argument: a test must not pass by a "?".
std::string ProjectText(std::string_view utf8);
// Writes each file below `root`, making the folders it names; answers the host paths in order.
// A file named "<name>.hex" is the binary file <name> (a form's .frx) as hexadecimal digits.
std::vector<std::filesystem::path> WriteProject(const std::filesystem::path& root,
                                                const std::vector<ProjectFile>& files);
// The fixture texts kept in the source tree below `folder` (UTF-8, any line ends), every file of
// every subfolder, named relative to `folder` with "/" between folders, sorted by name.
std::vector<ProjectFile> ReadFixture(const std::filesystem::path& folder);
// Writes bytes as they stand (folders made).
void WriteBinary(const std::filesystem::path& file, std::string_view bytes);
// The bytes in the encoding `to` (an iconv name: "EUC-JP", "UTF-16BE" ...) of the text in
// `from`, as another editor would save it. Bytes iconv cannot convert throw
// std::invalid_argument.
std::string Recoded(std::string_view bytes, const char* to, const char* from = "CP932");

// A value of a binary property file. Plain: a length byte (255, then two bytes of length, for
// 255 bytes and more) and the text; Dollar (a "$" reference): two bytes of length, two bytes
// unused, and the text; Raw: the bytes as given, for files that are cut short or damaged.
enum class FrxKind { Plain, Dollar, Raw };
struct FrxValue {
  FrxKind kind;
  std::string text;  // UTF-8, written as CP932; Raw: the bytes themselves
};
// A binary property file laid out from a table: each value at the offset after the one before.
struct Frx {
  std::string bytes;
  std::vector<std::uint32_t> offsets;
  // What a form file's property line carries after "Text = " for each value, with the offset as
  // four hexadecimal digits: "FR_A.frx":0000 for a plain value, $"FR_A.frx":0004 for a "$" one
  // (a Raw value gets the plain form).
  std::vector<std::string> references;
};
// `frx_name` is the file name as the form file names it. A value longer than 65535 bytes, or one
// starting beyond offset FFFF, throws std::invalid_argument.
Frx MakeFrx(std::string_view frx_name, const std::vector<FrxValue>& values);

}  // namespace qx::analysis::testing
