// Master records looked up for an item's derived fields (a name, a price): the record of a code,
// never another record left in the buffer.
#pragma once

#include "apps/common/record_file.h"
#include "runtime/runtime.h"

namespace qx::apps {

// Whether the file's buffer holds the live record of `code`: the buffer is used when it holds that
// code already (the item's check has just found it), else the code is looked up by the file's key,
// compared as the key compares (trailing blanks dropped, letter case where the key ignores it).
bool HoldsMaster(MasterFile& file, const qx::runtime::ItemValue& code);

// The text of a field of the master record of `code`, blanks kept; Null without a code or a record.
qx::runtime::ItemValue MasterText(MasterFile& file, const qx::runtime::ItemValue& code, int offset,
                                  int width);

}  // namespace qx::apps
