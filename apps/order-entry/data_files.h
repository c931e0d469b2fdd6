// The three data files of the order-slip program, in the program folder: the orderer and product
// masters (prepared outside the program, only read) and the slip file (one record per detail line
// of a slip, the head fields and the remark repeated in each). Every field is CP932 text,
// blank-padded to its byte width; numbers are stored as plain digits, right-aligned.
//
// Codes are left-aligned and compared without their trailing blanks, so a typed "12" finds the
// slip stored as "12    ". Orderer codes are typed in lower case while a master may spell them
// in capitals, so they compare without letter case.
#pragma once

#include <string>
#include <string_view>

#include "apps/common/record_file.h"

namespace qx::order_entry {

// A byte field of a record.
struct Field {
  int offset = 0;
  int width = 0;
  bool right_aligned = false;  // numbers; everything else is left-aligned
};

// The field's text as stored, blanks kept.
template <class File>
std::u16string FieldText(const File& file, Field f) {
  return file.field(f.offset, f.width);
}

// One detail line of an order slip in MefraCd.Fil.
struct OrderSlipRecord {
  static constexpr std::u16string_view kFile = u"MefraCd.Fil";
  static constexpr int kLength = 106;
  static constexpr Field kStatus{0, 1};
  static constexpr Field kSlipNumber{1, 6};  // the key
  static constexpr Field kLineNumber{7, 3, true};
  static constexpr Field kOrderDate{10, 10};  // "YYYY/MM/DD", or 10 blanks
  static constexpr Field kOrdererCode{20, 6};
  static constexpr Field kProductCode{26, 8};
  static constexpr Field kUnitPrice{34, 6, true};
  static constexpr Field kQuantity{40, 4, true};
  static constexpr Field kAmount{44, 10, true};
  static constexpr Field kRemark{54, 50};
  static constexpr Field kCrLf{104, 2};
  static constexpr qx::apps::RecordLayout kLayout{
      kLength, {kSlipNumber.offset, kSlipNumber.width}, u"伝票番号", 6};
};

// One orderer of HatmtCd.Fil.
struct OrdererRecord {
  static constexpr std::u16string_view kFile = u"HatmtCd.Fil";
  static constexpr int kLength = 34;
  static constexpr Field kStatus{0, 1};
  static constexpr Field kCode{1, 6};  // the key
  static constexpr Field kName{7, 24};
  static constexpr Field kMark{31, 1};  // only shown, in the orderer list
  static constexpr Field kCrLf{32, 2};
  static constexpr qx::apps::RecordLayout kLayout{
      kLength, {kCode.offset, kCode.width, /*ignore_case=*/true}};
};

// One product of SyohnCd.Fil.
struct ProductRecord {
  static constexpr std::u16string_view kFile = u"SyohnCd.Fil";
  static constexpr int kLength = 37;
  static constexpr Field kStatus{0, 1};
  static constexpr Field kCode{1, 8};  // the key
  static constexpr Field kName{9, 20};
  static constexpr Field kUnitPrice{29, 6, true};  // a currency amount, in yen
  static constexpr Field kCrLf{35, 2};
  static constexpr qx::apps::RecordLayout kLayout{kLength, {kCode.offset, kCode.width}};
};

}  // namespace qx::order_entry
