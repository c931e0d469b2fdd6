// The item-name dictionary tool's two files as found on disk: the input opened as the dictionary
// (every entry scanned, shown and looked up by each field as the screen does, then the first shown
// entry written back as the screen's update does) and as the reserved-word file (looked up). The
// boxes are expected, each once; the update leaves every other record's bytes as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/temp_file.h"
#include "platform/text/text.h"
#include "tools/item-dictionary/dictionary_files.h"

using namespace qx::item_dictionary;

namespace {

std::string ReadAll(const qx::fuzz::TempFile& tmp) {
  std::ifstream in(qx::text::to_utf8(tmp.Path()), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each box told once per open.
struct Boxes {
  std::vector<std::u16string> told;
  BoxFn fn() {
    return [this](const std::u16string& text, int) { told.push_back(text); };
  }
  void CheckEachOnce() const {
    FUZZ_CHECK(std::set<std::u16string>(told.begin(), told.end()).size() == told.size());
  }
};

void Dictionary(const qx::fuzz::TempFile& tmp, std::string_view bytes) {
  constexpr int L = DictEntry::kLength;
  Boxes boxes;
  DictionaryFile dict;
  dict.on_box = boxes.fn();
  if (dict.OpenFile(tmp.Path()) != qx::apps::rfDone) {
    FUZZ_CHECK(bytes.empty() || !boxes.told.empty());
    return;
  }
  FUZZ_CHECK(dict.count() == static_cast<int32_t>(bytes.size() / L));
  FUZZ_CHECK(dict.current() == 0);
  int32_t first_shown = 0, last = 0;
  for (int32_t cursor = 0;;) {
    dict.ScanRec(cursor);
    if (cursor < 0) break;
    FUZZ_CHECK(cursor > last && cursor <= dict.count());
    last = cursor;
    if (dict.MakeCurrent(cursor) != qx::apps::rfDone) {
      FUZZ_CHECK(dict.current() == 0);
      continue;
    }
    FUZZ_CHECK(dict.current() == cursor);
    FUZZ_CHECK(dict.record() == bytes.substr(static_cast<size_t>(cursor - 1) * L, L));
    if (!first_shown) first_shown = cursor;
    // The item checks' finds never move the entry shown.
    const std::u16string code = dict.code(), name = dict.name(), reading = dict.reading();
    dict.FindCode(code);
    dict.FindName(name);
    dict.FindReading(reading);
    FUZZ_CHECK(dict.current() == cursor);
  }
  if (first_shown) {
    FUZZ_CHECK(dict.MakeCurrent(first_shown) == qx::apps::rfDone);
    dict.set_entry(dict.code(), dict.name(), dict.reading());
    dict.RewriteRec();
    const std::string after = ReadAll(tmp);
    FUZZ_CHECK(after.size() == bytes.size());
    const size_t at = static_cast<size_t>(first_shown - 1) * L;
    FUZZ_CHECK(after.compare(0, at, bytes, 0, at) == 0);
    FUZZ_CHECK(after.compare(at + L, std::string::npos, bytes, at + L) == 0);
  }
  boxes.CheckEachOnce();
}

void Keywords(const qx::fuzz::TempFile& tmp, std::string_view bytes) {
  Boxes boxes;
  KeywordFile words;
  words.on_box = boxes.fn();
  words.OpenFile(tmp.Path());
  FUZZ_CHECK(words.count() == static_cast<int32_t>(bytes.size() / KeywordRecord::kLength));
  // Each record's word as the input holds it, and a word that is none.
  for (size_t at = 0;
       at + KeywordRecord::kLength <= bytes.size() && at < 64 * KeywordRecord::kLength;
       at += KeywordRecord::kLength) {
    const std::string_view word =
        bytes.substr(at + KeywordRecord::kKeyword.offset, KeywordRecord::kKeyword.width);
    words.FindKey(qx::text::from_cp932(word));
  }
  words.FindKey(u"");
  boxes.CheckEachOnce();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qx::fuzz::TempFile tmp("qx_dictionary_files_fuzz");
  const std::string_view bytes = qx::fuzz::Input(data, size);
  tmp.Write(bytes);
  Dictionary(tmp, bytes);
  tmp.Write(bytes);
  Keywords(tmp, bytes);
  return 0;
}
