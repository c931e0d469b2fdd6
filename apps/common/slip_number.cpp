/*
 * Reads slip numbers out of runtime values, for lookup and for the messages. Typed and stored
 * values alike are first made text with Format and then read by FieldNumber, so a string and a
 * numeric variant take the same path. Text that holds no usable number is handed back, as typed
 * for a key and trimmed for a message, rather than refused here.
 */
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
  // Returns `typed`, not the trimmed `t`: two blanks come back as two blanks.
  if (t.empty() || t.size() > 9) return typed;
  for (char16_t ch : t)
    if (ch < u'0' || ch > u'9') return typed;
  // Nine digits at most, so the number fits.
  const std::optional<std::int64_t> v = FieldNumber(qx::text::to_utf8(t));
  return v ? ItemValue(Variant(static_cast<std::int32_t>(*v))) : ItemValue::null();
}

namespace {

// The number a slip number's text holds; none for anything else.
std::optional<std::int64_t> NumberOf(const std::u16string& text) {
  std::string ascii;
  for (char16_t ch : text) {
    // The cast below would cut a wide character to another byte: U+FF11 would become 0x11.
    if (ch > 0x7F) return std::nullopt;
    ascii += static_cast<char>(ch);
  }
  return FieldNumber(ascii);
}

}  // namespace

std::u16string SlipNumberText(const ItemValue& v) {
  const std::u16string t = qx::basic::Format(v);
  const std::optional<std::int64_t> n = NumberOf(t);
  // The upper bound keeps the 32-bit cast exact.
  if (!n || *n < 0 || *n > 999999999) return qx::text::Trim(t);
  return qx::basic::Format(Variant(static_cast<std::int32_t>(*n)), u"000000");
}

bool SlipNumberLeft(const ItemValue& next) {
  if (next.is_null() || next.is_empty()) return true;
  const std::optional<std::int64_t> n = NumberOf(qx::basic::Format(next));
  // 999999 passes and 1000000 does not; a negative number passes too.
  return !n || *n <= 999999;
}

std::u16string NoSlipNumberLeftText() {
  return u"伝票番号は 999999 までです。これ以上、新しい伝票は登録できません。";
}

std::u16string ShownNotFoundText(const std::u16string& number) {
  return number.empty() ? u"伝票が見つかりません。"
                        : u"伝票が見つかりません。（伝票番号 " + number + u"）";
}

std::u16string ShownChangedText(const std::u16string& number, std::u16string_view what) {
  return u"伝票がほかで変更されたため、" + std::u16string(what) + u"できません。（伝票番号 " +
         number + u"）";
}

}  // namespace qx::apps
