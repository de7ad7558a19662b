// Plain decimal numbers in a stated range (see the header).
#include "engine/numbers.h"

#include <cerrno>
#include <cstdlib>

namespace eng {

namespace {

// Digits with an optional sign and, when `fraction`, one optional decimal point.
bool plainDecimal(const std::string& s, bool fraction) {
    size_t i = s.size() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') digits = true;
        else if (s[i] == '.' && fraction && !point) point = true;
        else return false;
    }
    return digits;
}

}  // namespace

std::optional<long long> wholeNumber(const std::string& text, long long lo, long long hi) {
    if (!plainDecimal(text, false)) return std::nullopt;
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<double> decimalNumber(const std::string& text, double lo, double hi) {
    if (!plainDecimal(text, true)) return std::nullopt;
    errno = 0;
    double v = std::strtod(text.c_str(), nullptr);
    if (errno != 0 || !(v >= lo && v <= hi)) return std::nullopt;
    return v;
}

}  // namespace eng
