// Character classes: the applications' standard test, QX_StdCharOk, is declared with the message
// module in runtime.h; QX_CharOk reaches it unless the program brings its own.
#pragma once

#include "runtime/runtime.h"
