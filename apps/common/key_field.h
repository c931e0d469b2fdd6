// The key of a record file: which bytes of a record a code is compared with, and the bytes a code
// is held in there. The record file's searches and the key index both compare through it, so a
// code finds the same records with or without an index.
//
//   const KeyField key{1, 6};                                  // bytes 1-6 of each record
//   if (std::optional<std::string> b = KeyBytes(key, u"12")) ... // "12    ": compare with the
//   field
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qx::apps {

// A byte field of the record, compared as a key. Blanks at the end never count, so a code held
// without its trailing blanks finds the record.
struct KeyField {
  int offset = 1;
  int width = 0;
  bool ignore_case = false;  // ASCII and full-width Latin letters compare without case
};

// The bytes a case-sensitive key field holds when it matches `key`: its CP932 form without
// trailing blanks, padded to the width. None when no record can match (a character the file cannot
// hold, or too wide).
std::optional<std::string> KeyBytes(const KeyField& field, std::u16string_view key);

}  // namespace qx::apps
