// The three lists of the order-slip program: slips (one row per slip), orderers and products.
#pragma once

#include <memory>

#include "apps/common/picklist.h"

namespace qx::order_entry {

class Mefra;

// The lists are made over the program's session, screen, window and files, and must not outlive it.
// frm受注コード: modal, one row per slip by slip number (zero-filled), with the orderer's name.
std::unique_ptr<qx::apps::PickList> MakeSlipList(Mefra& m);
// frm発注元コード: modal, by name; a choice counts only while the cursor is in HD_発注元コード.
std::unique_ptr<qx::apps::PickList> MakeOrdererList(Mefra& m);
// frm商品コード: modeless, in file order; a choice counts only while the cursor is in a product
// code of the body, and gives the focus back to the entry form.
std::unique_ptr<qx::apps::PickList> MakeProductList(Mefra& m);

}  // namespace qx::order_entry
