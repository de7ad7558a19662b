// Numbers read from text a person wrote (command lines, scripts): plain decimal only, no
// hexadecimal, no exponent, no inf or nan, so "0x10" or "1e9" is refused rather than read as
// 16 or 1e9, and a number outside the stated range is refused as well.
#pragma once
#include <optional>
#include <string>

namespace eng {

// "[-+]digits" within [lo, hi].
std::optional<long long> wholeNumber(const std::string& text, long long lo, long long hi);
// "[-+]digits[.digits]" or "[-+].digits" within [lo, hi].
std::optional<double> decimalNumber(const std::string& text, double lo, double hi);

}  // namespace eng
