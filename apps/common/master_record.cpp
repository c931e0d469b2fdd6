/*
 * Answers from the record already in the file's buffer when it matches and searches by key only
 * otherwise; the field text is then read from that buffer.
 */
#include "apps/common/master_record.h"

#include <string>

#include "platform/basic/format.h"
#include "platform/text/text.h"

namespace qx::apps {

using qx::runtime::ItemValue;

bool HoldsMaster(MasterFile& file, const ItemValue& code) {
  const KeyField& k = file.layout().key;
  const auto fold = [&](std::u16string s) { return k.ignore_case ? qx::text::LCase(s) : s; };
  const std::u16string key = qx::text::RTrim(qx::basic::Format(code));
  // A matching code is not enough: the first byte must also mark the record live.
  if (fold(qx::text::RTrim(file.field(k.offset, k.width))) == fold(key) && file.field(0, 1) == u"1")
    return true;
  return file.FindKey(key) == rfDone;
}

ItemValue MasterText(MasterFile& file, const ItemValue& code, int offset, int width) {
  // Tested in this order, a null or empty code starts no search.
  if (code.is_null() || code.is_empty() || !HoldsMaster(file, code)) return ItemValue::null();
  return ItemValue(file.field(offset, width));
}

}  // namespace qx::apps
