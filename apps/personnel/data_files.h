// The five data files of the personnel-change program, in the program folder: the change records
// (Dervalt.Fil, read and written) and the four code files of branches, qualifications, grades and
// posts (prepared outside the program, only read). Every field is CP932 text, blank-padded to its
// byte width; the pay amounts are stored as digits, right-aligned.
#pragma once

#include <string>
#include <string_view>

#include "apps/common/record_file.h"

namespace qx::personnel {

// A byte field of a record.
struct Field {
  int offset = 0;
  int width = 0;
  bool right_aligned = false;  // the amounts; everything else is left-aligned
};

// The field's text as stored, blanks kept.
template <class File>
std::u16string FieldText(const File& file, Field f) {
  return file.field(f.offset, f.width);
}

// One personnel change of Dervalt.Fil: the 28 head items of the screen in item order.
struct PersonnelRecord {
  static constexpr std::u16string_view kFile = u"Dervalt.Fil";
  static constexpr int kLength = 237;
  static constexpr Field kStatus{0, 1};
  static constexpr Field kOprname{1, 16};
  static constexpr Field kSysday{17, 10};
  static constexpr Field kIdouday{27, 10};
  static constexpr Field kSyokuban{37, 7};  // the staff number, the key
  static constexpr Field kSimei{44, 16};
  static constexpr Field kButencA{60, 3};
  static constexpr Field kButennA{63, 6};
  static constexpr Field kSikakucA{69, 2};
  static constexpr Field kSikakunA{71, 8};
  static constexpr Field kSyokucA{79, 2};
  static constexpr Field kSyokunA{81, 4};
  static constexpr Field kYakucA{85, 3};
  static constexpr Field kYakunA{88, 6};
  static constexpr Field kIdoucB{94, 2};
  static constexpr Field kIdounB{96, 4};
  static constexpr Field kButencB{100, 3};
  static constexpr Field kButennB{103, 6};
  static constexpr Field kSikakucB{109, 2};
  static constexpr Field kSikakunB{111, 8};
  static constexpr Field kSyokucB{119, 2};
  static constexpr Field kSyokunB{121, 4};
  static constexpr Field kYakucB{125, 3};
  static constexpr Field kYakunB{128, 6};
  static constexpr Field kSyokunou{134, 7, true};
  static constexpr Field kHonnin{141, 7, true};
  static constexpr Field kYakufu{148, 7, true};
  static constexpr Field kMongonA{155, 40};
  static constexpr Field kMongonB{195, 40};
  static constexpr Field kCrLf{235, 2};
  static constexpr qx::apps::RecordLayout kLayout{
      kLength, {kSyokuban.offset, kSyokuban.width}, u"行員番号"};
};

// The code files: a status, the code (the key), its name and CR LF; the code and name widths are
// those of the screen's items.
template <int CodeWidth, int NameWidth>
struct CodeRecord {
  static constexpr int kLength = 1 + CodeWidth + NameWidth + 2;
  static constexpr Field kStatus{0, 1};
  static constexpr Field kCode{1, CodeWidth};
  static constexpr Field kName{1 + CodeWidth, NameWidth};
  static constexpr Field kCrLf{1 + CodeWidth + NameWidth, 2};
  static constexpr qx::apps::RecordLayout kLayout{kLength, {kCode.offset, kCode.width}};
};

struct BranchRecord : CodeRecord<3, 6> {
  static constexpr std::u16string_view kFile = u"Buten.Fil";
};
struct QualificationRecord : CodeRecord<2, 8> {
  static constexpr std::u16string_view kFile = u"Sikaku.Fil";
};
struct GradeRecord : CodeRecord<2, 4> {
  static constexpr std::u16string_view kFile = u"Syoku.Fil";
};
struct PostRecord : CodeRecord<3, 6> {
  static constexpr std::u16string_view kFile = u"Yaku.Fil";
};

}  // namespace qx::personnel
