/*
 * Fits a code to a key field, counting CP932 bytes rather than characters.
 */
#include "apps/common/key_field.h"

#include "platform/text/text.h"

namespace qx::apps {

std::optional<std::string> KeyBytes(const KeyField& field, std::u16string_view key) {
  std::optional<std::string> bytes = qx::text::to_cp932(key);
  if (!bytes) return std::nullopt;
  while (!bytes->empty() && bytes->back() == ' ') bytes->pop_back();
  // Checked after the trim, so surplus trailing blanks never rule a code out.
  if (static_cast<long>(bytes->size()) > field.width) return std::nullopt;
  bytes->resize(field.width, ' ');
  return bytes;
}

}  // namespace qx::apps
