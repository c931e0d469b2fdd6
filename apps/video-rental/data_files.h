// The three data files of the rental-slip program, in the program folder: the customer and video
// masters (prepared outside the program, only read) and the slip file (one record per detail line
// of a slip, head and tail repeated in each). Every field is CP932 text, blank-padded to its byte
// width; numbers are stored as digits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/record_file.h"

namespace qx::video_rental {

// A byte field of a record.
struct Field {
  int offset = 0;
  int width = 0;
};

// The field's text as stored, blanks kept.
template <class File>
std::u16string FieldText(const File& file, Field f) {
  return file.field(f.offset, f.width);
}

// The number in field f of the file's buffer, which holds record n. A blank field reads as 0, as
// these digits-only files always have. Anything else that is not a number an int32 holds is
// damage: reported once through the file, and read as none so no arithmetic ever sees it.
template <class File>
std::optional<std::int32_t> NumberField(File& file, std::int32_t n, Field f,
                                        std::u16string_view name) {
  const std::string_view bytes =
      file.record().substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
  if (bytes.find_first_not_of(' ') == std::string_view::npos) return 0;
  const std::optional<std::int64_t> v = qx::apps::FieldNumber(bytes);
  using Limits = std::numeric_limits<std::int32_t>;
  if (v && *v >= Limits::min() && *v <= Limits::max()) return static_cast<std::int32_t>(*v);
  file.report_damaged_field(n, name);
  return std::nullopt;
}

// One customer of Kyaku.Fil.
struct RenterRecord {
  static constexpr std::u16string_view kFile = u"Kyaku.Fil";
  static constexpr int kLength = 24;
  static constexpr Field kStatus{0, 1};
  static constexpr Field kCode{1, 6};  // the key
  static constexpr Field kName{7, 12};
  static constexpr Field kKind{19, 1};  // "S" and "T" lower fee 1
  static constexpr Field kAge{20, 2};
  static constexpr Field kCrLf{22, 2};
  static constexpr qx::apps::RecordLayout kLayout{kLength, {kCode.offset, kCode.width}};
};

// One video of VideoCd.Fil.
struct VideoRecord {
  static constexpr std::u16string_view kFile = u"VideoCd.Fil";
  static constexpr int kLength = 32;
  static constexpr Field kStatus{0, 1};
  static constexpr Field kCode{1, 8};  // the key
  static constexpr Field kTitle{9, 14};
  static constexpr Field kFee1{23, 3};         // the first day
  static constexpr Field kFee2{26, 3};         // each further day
  static constexpr Field kRestriction{29, 1};  // "A": not for customers under 18
  static constexpr Field kCrLf{30, 2};
  static constexpr qx::apps::RecordLayout kLayout{kLength, {kCode.offset, kCode.width}};
};

// One detail line of a rental slip in KobixCd.Fil.
struct RentalSlipRecord {
  static constexpr std::u16string_view kFile = u"KobixCd.Fil";
  static constexpr int kLength = 73;
  static constexpr Field kStatus{0, 1};
  // head
  static constexpr Field kSlipNumber{1, 6};  // the key
  static constexpr Field kCustomerCode{7, 6};
  static constexpr Field kCustomerKind{13, 1};
  static constexpr Field kRentalDate{14, 10};  // "YYYY/MM/DD"
  // line
  static constexpr Field kLineNumber{24, 3};
  static constexpr Field kVideoCode{27, 8};
  static constexpr Field kPeriod{35, 2};  // days
  static constexpr Field kDeposit{37, 5};
  static constexpr Field kReturnMark{42, 1};   // blank, or "P" once returned
  static constexpr Field kReturnDate{43, 10};  // "YYYY/MM/DD"
  static constexpr Field kSettlement{53, 6};
  // tail
  static constexpr Field kDepositTotal{59, 6};
  static constexpr Field kSettlementTotal{65, 6};
  static constexpr Field kCrLf{71, 2};
  static constexpr qx::apps::RecordLayout kLayout{
      kLength, {kSlipNumber.offset, kSlipNumber.width}, u"伝票番号", 6};
};

// Lays sample data out in `folder` for a person to try the program: a customer file and a video
// file of a few dozen records each, and an empty slip file. A file that exists already is left
// as it is, so slips written meanwhile are never lost. Answers what went wrong (empty: nothing).
std::vector<std::u16string> WriteSampleData(const std::filesystem::path& folder);

}  // namespace qx::video_rental
