/*
 * Defines the screen's items as text, one blank-separated statement per item. The order is part of
 * the meaning: the pick lists know their after codes by position, counted from 0, so HD_ButencB
 * has to stay at 15.
 */
#include "apps/personnel/statements.h"

namespace qx::personnel {

// The list is built at the first call and lives until the program ends, so callers may keep the
// reference. The amounts show why two widths are given: 7 digits, two commas and the yen sign fill
// 10 places, as in \1,234,567, while the record holds just the 7 digits.
const std::vector<std::u16string>& ItemStatements() {
  // The amount formats carry two backslashes: the figures show one "\", the yen sign of the
  // Japanese code page.
  static const std::vector<std::u16string> statements = {
      u"HD_Oprname 3001 name 16 - M L N N - - 1 -",
      u"HD_Sysday 1001 date 10 - M L Y 0 YYYY-MM-DD - 1 -",
      u"HD_Idouday 1001 date 10 - M L Y 0 YYYY-MM-DD - 1 -",
      u"HD_Syokuban 3201 code 7 - A L N C - - 1 -",
      u"HD_Simei 3001 name 16 - M L N N - - 1 -",
      u"HD_ButencA 3001 code 3 - M L N C - - 1 -",
      u"HD_ButennA 1001 name 6 - M L N N - - 1 -",
      u"HD_SikakucA 3001 code 2 - M L N C - - 1 -",
      u"HD_SikakunA 1001 name 8 - M L N N - - 1 -",
      u"HD_SyokucA 3001 code 2 - M L N C - - 1 -",
      u"HD_SyokunA 1001 name 4 - M L N N - - 1 -",
      u"HD_YakucA 3001 code 3 - M L N C - - 1 -",
      u"HD_YakunA 1001 name 6 - M L N N - - 1 -",
      u"HD_IdoucB 3001 code 2 - M L N C - - 1 -",
      u"HD_IdounB 3001 name 4 - M L N N - - 1 -",
      u"HD_ButencB 3003 code 3 - A L N C - - 1 -",
      u"HD_ButennB 1001 name 6 - M L N N - - 1 -",
      u"HD_SikakucB 3003 code 2 - A L N C - - 1 -",
      u"HD_SikakunB 1001 name 8 - M L N N - - 1 -",
      u"HD_SyokucB 3003 code 2 - A L N C - - 1 -",
      u"HD_SyokunB 1001 name 4 - M L N N - - 1 -",
      u"HD_YakucB 3003 code 3 - A L N C - - 1 -",
      u"HD_YakunB 1001 name 6 - M L N N - - 1 -",
      u"HD_Syokunou 3003 numb 10 7 M R N 0 \\\\#,###,##0 - 1 -",
      u"HD_Honnin 3003 numb 10 7 M R N 0 \\\\#,###,##0 - 1 -",
      u"HD_Yakufu 3003 numb 10 7 M R N 0 \\\\#,###,##0 - 1 -",
      u"HD_MongonA 3003 name 40 - M L N N - - 1 -",
      u"HD_MongonB 3003 name 40 - M L N N - - 1 -",
  };
  return statements;
}

}  // namespace qx::personnel
