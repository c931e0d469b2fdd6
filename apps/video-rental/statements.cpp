/*
 * Keeps the screen's item definitions as text in one constant vector, filled on the first call and
 * shared by later callers. Head items (HD_, HV_) come first, then body (BD_, BV_), then tail (TL_,
 * TV_), and a new item has to go in at its place in that order. In the amount formats, four
 * backslashes in the source are two in the string and one on the screen: a fee of 400 shows as
 * \400.
 */
#include "apps/video-rental/statements.h"

namespace qx::video_rental {

const std::vector<std::u16string>& ItemStatements() {
  // Amount formats escape their backslash: the figures show a leading "\", the yen sign of the
  // Japanese code page.
  static const std::vector<std::u16string> statements = {
      u"HD_ビデオ貸出コード 2301 code 6 - A L Y C - - 1 -",
      u"HD_顧客コード 3101 code 6 - A L N L - - 1 -",
      u"HD_顧客氏名 1101 name 12 - M L N 0 - - 1 O",
      u"HD_貸出日付 3101 date 10 - A L Y 0 YYYY-MM-DD - 1 -",
      u"HV_顧客年齢 0000 numb 2 - M L N A - - 1 -",
      u"HV_顧客種別 0000 code 8 - A L N A - - 1 -",
      u"BD_明細番号 1101 code 3 - M R N 0 ##0 - 1 -",
      u"BD_ビデオコード 3101 code 8 - A L N U - - 1 -",
      u"BD_ビデオ名称 1101 name 14 - M L N 0 - - 1 -",
      u"BD_ビデオ貸出料1 1101 numb 4 3 M R N 0 \\\\##0 - 1 -",
      u"BD_ビデオ貸出料2 1101 numb 4 3 M R N 0 \\\\##0 - 1 -",
      u"BD_予定期間 3101 numb 2 - M R N 0 #0 - 1 -",
      u"BD_予納金額 1101 numb 7 5 M R N 0 \\\\##,##0 - 1 -",
      u"BD_返却チェック 0102 code 1 - A L N L - - 1 -",
      u"BD_返却日付 1101 date 8 10 A L Y 0 YY-MM-DD - 1 -",
      u"BD_精算金額 0000 numb 8 6 M R N 0 \\\\##,##0 - 1 -",
      u"BV_AbcDefg 0000 code 8 - A L N A - - 1 -",
      u"BV_AbcDef12345 0000 code 8 - A L N A - - 1 -",
      u"BV_AbcDef2 0000 code 8 - A L N A - - 1 -",
      u"TL_予納金額合計 1101 numb 8 6 M R N 0 \\\\###,##0 - 1 -",
      u"TL_精算金額合計 0001 numb 9 6 M R N 0 \\\\###,##0 - 1 -",
      u"TV_kobixc 0000 code 8 - A L N A - - 1 -",
      u"TV_iiiii 0000 code 8 - A L N A - - 1 -",
  };
  return statements;
}

}  // namespace qx::video_rental
