// Sample data files for a person to try a program: written through the record file only where
// no file stands yet, so that records written meanwhile are never lost.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/record_file.h"

namespace qx::apps {

// One field of a sample record: where it lies and what it holds.
struct SampleField {
  // From a program's own field (an `offset` and a `width` in bytes, and `right_aligned` where it
  // has one), so that the records read as the program's layout.
  template <class Field>
  SampleField(const Field& f, std::u16string_view text)
      : offset(f.offset), width(f.width), text(text) {
    if constexpr (requires { f.right_aligned; }) right_aligned = f.right_aligned;
  }
  int offset = 0;
  int width = 0;
  bool right_aligned = false;
  std::u16string text;
};

struct SampleRecord {
  std::vector<SampleField> fields;
  bool deleted = false;
};

// Makes `folder`; answers false, with the problem added, where it cannot.
bool MakeSampleFolder(const std::filesystem::path& folder, std::vector<std::u16string>& problems);

// Writes file `name` in `folder` with `records`, unless something stands there already (a link
// counts, wherever it points). Written through a file beside it, renamed into place once whole,
// so that a failed run leaves no half-written file that a later run would take as done. Adds to
// `problems` what went wrong, a text wider than its field included.
void WriteSampleFile(const std::filesystem::path& folder, std::u16string_view name,
                     const RecordLayout& layout, const std::vector<SampleRecord>& records,
                     std::vector<std::u16string>& problems);

}  // namespace qx::apps
