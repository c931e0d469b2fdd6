// Names whose bytes are not plain UTF-8, beside the name each turned into when bytes were read as
// UTF-8 with replacement (the "twin" a program that lost the bytes would act on instead). Tests
// of every program that takes a path from the host lay out both and check that only the named
// one is touched and that messages show the escape.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/text/text.h"

namespace qx::testing {

struct OddName {
  const char* what;
  std::string bytes;    // the name on disk
  std::string twin;     // what a lossy decoding made of it; empty when it has none
  text::ustring shown;  // as a person reads it
};

inline void PrintTo(const OddName& n, std::ostream* os) { *os << n.what; }

// A case's name for gtest: its `what` in letters, digits and "_".
struct OddNameCase {
  std::string operator()(const ::testing::TestParamInfo<OddName>& info) const {
    std::string name;
    for (char c : std::string(info.param.what))
      name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
  }
};

// Each begins with "d" so that it can stand for a folder or a file name's stem.
inline std::vector<OddName> OddNames() {
  const std::string rep = "\xEF\xBF\xBD";  // U+FFFD
  return {
      {"byte FF", "d\xFF", "d" + rep, u"d<FF>"},
      {"byte 80", "d\x80", "d" + rep, u"d<80>"},
      {"overlong slash C0 AF", "d\xC0\xAFx", "d/x", u"d<C0 AF>x"},
      {"lone E3 81", "d\xE3\x81", "d" + rep + rep, u"d<E3 81>"},
      {"CP932 kanji", "d\x8A\xBF\x8E\x9A", "d" + rep + rep + rep + rep, u"d<8A BF 8E 9A>"},
      {"UTF-8 Japanese", "d\xE6\x97\xA5\xE6\x9C\xAC", "", u"d日本"},
  };
}

// Every file and folder under `root` (itself included) with its bytes ("<folder>" for a folder,
// "<gone>" when root is not there): two looks compare equal only when nothing under it changed.
inline std::map<std::string, std::string> TreeBytes(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(root, ec))) return {{"", "<gone>"}};
  out[""] = fs::is_directory(root, ec) ? "<folder>" : "";
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string rel = it->path().lexically_relative(root).native();
    if (it->is_directory(ec)) {
      out[rel] = "<folder>";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      out[rel] = bytes.str();
    }
  }
  return out;
}

// The program's arguments as a start with `arguments` after its name hands them over.
inline void GiveArguments(forms::AppInfo& app, const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"program"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  app.Arguments = forms::HostArguments(static_cast<int>(argv.size()), argv.data());
  app.Command = forms::JoinCommand(app.Arguments);
}

}  // namespace qx::testing
