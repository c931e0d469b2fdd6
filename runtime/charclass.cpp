#include "runtime/runtime.h"

namespace qx::runtime {

// Character classes are not in yet: until then every character passes.
bool QX_StdCharOk(ScreenBlock&, std::u16string&, int) { return true; }

}  // namespace qx::runtime
