#include "apps/order-entry/statements.h"

namespace qx::order_entry {

const std::vector<std::u16string>& ItemStatements() {
  // The amount formats carry two backslashes: the figures show one "\", the yen sign of the
  // Japanese code page.
  static const std::vector<std::u16string> statements = {
      u"HD_受注コード 2301 code 6 - A L Y 0 - - 1 -",
      u"HD_受注日付 3203 date 10 - A L Y W ggee-MM-DD - 1 -",
      u"HD_発注元コード 3003 code 6 - A L N L - - 1 -",
      u"HD_発注元名称 1001 name 24 - M L N N - - 1 -",
      u"BD_明細番号 1001 numb 3 - M R N 0 ##0 - 1 -",
      u"BD_商品コード 3003 code 8 - A L N U - - 1 -",
      u"BD_商品名称 1001 name 20 - M L N N - - 1 -",
      u"BD_受注個数 2002 numb 5 4 A R N 0 #,##0 - 1 -",
      u"BD_商品単価 2002 numb 8 6 M R N C \\\\###,##0 - 1 -",
      u"BD_受注金額 3003 numb 14 10 A R N C \\\\#,###,###,##0 - 1 -",
      u"BV_手入力 0000 code 1 - A L N A - - 1 -",
      u"TL_注釈 2002 memo 0 50 M L N N - - 1 -",
      u"TL_受注合計金額 1001 numb 16 12 M R N C \\\\###,###,###,##0 - 1 -",
  };
  return statements;
}

}  // namespace qx::order_entry
