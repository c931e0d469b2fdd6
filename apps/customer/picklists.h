// The customer list frmWalnuCd: every live customer in the order of the readings, shown as name
// and code; a choice hands the customer code back to the entry screen.
#pragma once

#include <memory>

#include "apps/common/picklist.h"
#include "apps/common/record_file.h"
#include "platform/forms/forms.h"
#include "runtime/runtime.h"

namespace qx::customer {

// The list over the customer file `file` (WalnuCd.Fil, open or not), shown modally by the select
// command. Filled at its first show and again only after a write through `file`. It must not
// outlive the session, the screen block, the entry form or the file.
std::unique_ptr<qx::apps::PickList> MakeCustomerList(qx::forms::Session& session,
                                                     qx::runtime::ScreenBlock& screen,
                                                     qx::forms::Form& entry,
                                                     qx::apps::RecordFile& file);

}  // namespace qx::customer
