// Slip numbers: the key a typed number is looked up by, and the number as the messages show it.
#pragma once

#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace qx::apps {

// A typed number is kept as the number's own digits, the form a proposed number is stored in, so
// that "000042" finds slip 42. What is not one to nine digits is left as typed.
qx::runtime::ItemValue SlipKey(const qx::runtime::ItemValue& typed);
// A slip number as the messages show it: six digits. What is no number (a damaged record's key)
// is shown trimmed, as it is.
std::u16string SlipNumberText(const qx::runtime::ItemValue& number);

// Whether `next`, the number a new slip would get, fits the six-byte key field: a wider one
// would be stored cut, as the number of another slip. What is no number is left to the checks.
bool SlipNumberLeft(const qx::runtime::ItemValue& next);
// The box when the numbers have run out: no new slip can be stored.
std::u16string NoSlipNumberLeftText();
// The box when what the screen shows is stored no more; `number` as shown there, or empty.
std::u16string ShownNotFoundText(const std::u16string& number);
// The box when the slip shown was changed by someone else since it was read: nothing is
// written (`what`: "更新", "削除").
std::u16string ShownChangedText(const std::u16string& number, std::u16string_view what);

}  // namespace qx::apps
