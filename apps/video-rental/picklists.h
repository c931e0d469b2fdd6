// The rental-slip program's three pick lists (customers, videos, slips), each a qx::apps::PickList
// over one of its data files. A list must not outlive the session, the screen block, the entry
// form or the files it was made with.
#pragma once

#include <memory>

#include "apps/common/picklist.h"
#include "apps/common/record_file.h"
#include "platform/forms/forms.h"
#include "runtime/runtime.h"

namespace qx::video_rental {

// frm顧客コード: modal, by name; a choice counts only while the cursor is in HD_顧客コード.
std::unique_ptr<qx::apps::PickList> MakeCustomerList(qx::forms::Session& session,
                                                     qx::runtime::ScreenBlock& screen,
                                                     qx::forms::Form& entry,
                                                     qx::apps::MasterFile& customers);
// frmビデオコード: modeless, in file order; a choice counts only while the cursor is in a video
// code of the body, and gives the focus back to the entry form.
std::unique_ptr<qx::apps::PickList> MakeVideoList(qx::forms::Session& session,
                                                  qx::runtime::ScreenBlock& screen,
                                                  qx::forms::Form& entry,
                                                  qx::apps::MasterFile& videos);
// frmビデオ貸出コード: modal, one line per slip by slip number, with the customer's name.
std::unique_ptr<qx::apps::PickList> MakeSlipList(qx::forms::Session& session,
                                                 qx::runtime::ScreenBlock& screen,
                                                 qx::forms::Form& entry,
                                                 qx::apps::RecordFile& slips,
                                                 qx::apps::MasterFile& customers);

}  // namespace qx::video_rental
