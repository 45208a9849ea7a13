#include "core/TConstVar.h"

namespace zarvo {

// Even slots hold "off" codes (0), odd slots "on" codes (1); the parameter
// item tables that read them may refine single slots (2 = "auto").
TConstVar::TConstVar() {
    for (int i = 0; i < kCount; ++i) codes[static_cast<std::size_t>(i)] = i % 2;
}

}  // namespace zarvo
