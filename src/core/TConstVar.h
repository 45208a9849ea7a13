#pragma once
#include <array>

namespace zarvo {

// Small option codes (each 0, 1 or 2) from which the parameter item lists take
// their "on" and "off" values.
struct TConstVar {
    static constexpr int kCount = 22;
    std::array<int, kCount> codes{};
    TConstVar();
};

}  // namespace zarvo
