#include "apps/customer/statements.h"

namespace qx::customer {

const std::vector<std::u16string>& ItemStatements() {
  // Some names are in capitals where their boxes are not: the runtime matches them regardless of
  // case.
  static const std::vector<std::u16string> statements = {
      u"HD_TODAY 0000 date 10 - A L Y 0 YYYY-MM-DD - 1 -",
      u"HD_WalnuCd 3300 code 4 - A L N 0 - - 1 -",
      u"HD_WalnuNm 3003 name 32 - A L N N - - 1 -",
      u"HD_WALNUKN 3003 name 24 - A L N K - - 1 -",
      u"HD_WALNUUB 3003 code 8 - A L Y Z - - 1 -",
      u"HD_WALNUJU1 3003 name 32 - A L N N - - 1 -",
      u"HD_WALNUJU2 2002 name 16 - A L N N - - 1 -",
      u"HD_TANTOU 3003 name 20 - A L N N - - 1 -",
      u"HD_WALNUTEL 3003 code 13 - A L N T - - 1 -",
      u"HD_WALNUFAX 2002 code 13 - A L N T - - 1 -",
  };
  return statements;
}

}  // namespace qx::customer
