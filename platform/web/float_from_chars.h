// The browser toolchain's C++ library reads and writes whole numbers with std::from_chars and
// std::to_chars but not floating ones; these fill the gap with the C library, keeping the
// contracts: from_chars takes no leading spaces or '+', reports range errors and leaves the
// value alone on failure; to_chars writes the shortest text that reads back to the same
// value, fixed or scientific, whichever is shorter (fixed on a tie). Force-included in the web
// build only.
#pragma once
#ifdef __cplusplus
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace quillor_web {
template <typename T>
std::from_chars_result fromCharsFloat(const char* first, const char* last, T& value) {
    if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+') return {first, std::errc::invalid_argument};
    std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = static_cast<T>(v);
    return {stop, std::errc()};
}

template <typename T>
std::to_chars_result toCharsFloat(char* first, char* last, T value) {
    char text[64];
    if (value != value) std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-nan" : "nan");
    else if (value == static_cast<T>(1.0 / 0.0)) std::snprintf(text, sizeof text, "inf");
    else if (value == static_cast<T>(-1.0 / 0.0)) std::snprintf(text, sizeof text, "-inf");
    else if (value == 0) std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-0" : "0");
    else {
        char sci[40];
        const int most = sizeof(T) == 4 ? 9 : 17;
        for (int digits = 1; digits <= most; ++digits) {
            std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
            T back = sizeof(T) == 4 ? static_cast<T>(std::strtof(sci, nullptr)) : static_cast<T>(std::strtod(sci, nullptr));
            if (back == value) break;
        }
        // sci is [-]d[.ddd]e(+|-)XX: its digits and exponent give the fixed form too.
        const char* p = sci;
        std::string sign = *p == '-' ? (++p, "-") : "", digitsText;
        for (; *p && *p != 'e'; ++p) if (*p != '.') digitsText += *p;
        int exponent = std::atoi(p + 1);
        std::string fixed;
        if (exponent >= 0) {
            fixed = digitsText;
            if (static_cast<int>(fixed.size()) <= exponent + 1) fixed.append(static_cast<size_t>(exponent + 1) - fixed.size(), '0');
            else fixed.insert(static_cast<size_t>(exponent + 1), ".");
        } else {
            fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digitsText;
        }
        std::string scientific = sci + sign.size();
        std::string best = fixed.size() <= scientific.size() ? fixed : scientific;
        std::snprintf(text, sizeof text, "%s%s", sign.c_str(), best.c_str());
    }
    size_t n = std::strlen(text);
    if (static_cast<size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, text, n);
    return {first + n, std::errc()};
}
}  // namespace quillor_web

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value, chars_format = chars_format::general) {
    return quillor_web::fromCharsFloat(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value, chars_format = chars_format::general) {
    return quillor_web::fromCharsFloat(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) { return quillor_web::toCharsFloat(first, last, value); }
inline to_chars_result to_chars(char* first, char* last, float value) { return quillor_web::toCharsFloat(first, last, value); }
}  // namespace std
#endif
