#include "apps/common/slip_number.h"

#include <cstdint>
#include <optional>
#include <string>

#include "apps/common/record_file.h"
#include "platform/basic/format.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"

namespace qx::apps {

using qx::basic::Variant;
using qx::runtime::ItemValue;

ItemValue SlipKey(const ItemValue& typed) {
  const std::u16string t = qx::text::Trim(qx::basic::Format(typed));
  if (t.empty() || t.size() > 9) return typed;
  for (char16_t ch : t)
    if (ch < u'0' || ch > u'9') return typed;
  // Nine digits at most, so the number fits.
  const std::optional<std::int64_t> v = FieldNumber(qx::text::to_utf8(t));
  return v ? ItemValue(Variant(static_cast<std::int32_t>(*v))) : ItemValue::null();
}

std::u16string SlipNumberText(const ItemValue& v) {
  const std::u16string t = qx::basic::Format(v);
  std::string ascii;
  for (char16_t ch : t) {
    if (ch > 0x7F) return qx::text::Trim(t);
    ascii += static_cast<char>(ch);
  }
  const std::optional<std::int64_t> n = FieldNumber(ascii);
  if (!n || *n < 0 || *n > 999999999) return qx::text::Trim(t);
  return qx::basic::Format(Variant(static_cast<std::int32_t>(*n)), u"000000");
}

}  // namespace qx::apps
