// The customer file of the customer-master program, WalnuCd.Fil in the program folder: one record
// per customer, read and written by the program. Every field is CP932 text, blank-padded to its
// byte width. The fields follow the file's own order, not the screen's: telephone, fax and person
// in charge come before the postal code and the address.
#pragma once

#include <string_view>

#include "apps/common/record_file.h"

namespace qx::customer {

// A byte field of a record.
struct Field {
  int offset = 0;
  int width = 0;
};

struct CustomerRecord {
  static constexpr std::u16string_view kFile = u"WalnuCd.Fil";
  static constexpr int kLength = 165;
  static constexpr Field kStatus{0, 1};
  static constexpr Field kCode{1, 4};  // the key
  static constexpr Field kName{5, 32};
  static constexpr Field kReading{37, 24};  // half-width katakana, as derived or typed
  static constexpr Field kTel{61, 13};
  static constexpr Field kFax{74, 13};
  static constexpr Field kTantou{87, 20};  // the person in charge
  static constexpr Field kPostal{107, 8};
  static constexpr Field kAddress1{115, 32};
  static constexpr Field kAddress2{147, 16};
  static constexpr Field kCrLf{163, 2};
  // A code typed with fewer than four characters finds the record: trailing blanks never count.
  static constexpr qx::apps::RecordLayout kLayout{
      kLength, {kCode.offset, kCode.width}, u"得意先コード"};
};

}  // namespace qx::customer
