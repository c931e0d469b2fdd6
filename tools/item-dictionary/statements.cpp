#include "tools/item-dictionary/statements.h"

namespace qx::item_dictionary {

const std::vector<std::u16string>& ItemStatements() {
  // The names are in capitals where their boxes are not: the runtime matches them regardless of
  // case.
  static const std::vector<std::u16string> statements = {
      u"HD_YOMIKATA 3003 code 30 - A L N K - - 1 -",
      u"HD_NIHONGO 3003 code 60 - A L N N - - 1 -",
      u"HD_EISUUJI 3003 code 40 - A L N B - - 1 -",
  };
  return statements;
}

}  // namespace qx::item_dictionary
