// Sums and differences of ints held at the limits of int instead of
// wrapping: the hero's record comes from files and may hold any number.
#pragma once

#include <algorithm>
#include <climits>

inline int clampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// value + gain.
inline int addSaturated(int value, int gain) {
    return clampToInt(static_cast<long long>(value) + gain);
}

// value - loss.
inline int subtractSaturated(int value, int loss) {
    return clampToInt(static_cast<long long>(value) - loss);
}
