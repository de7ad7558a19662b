// Value conversions: how a property-list value reads as a number, flag or text. Numbers convert
// between each other, text holding a number converts to it, anything else reads as 0/false/"".
#include "engine/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace eng {

namespace {

// Shared results for asValueMap() and asValueVector() on a value of another type. They let both
// return a reference without creating a temporary.
const ValueMap kEmptyMap;
const ValueVector kEmptyVector;

// Leading blanks are skipped, trailing text is ignored ("12px" reads 12), as C's strtod does.
double stringToDouble(const std::string& s) {
    const char* p = s.c_str();
    char* end = nullptr;
    double d = std::strtod(p, &end);
    // strtod leaves `end` at the start when it finds no number, so "abc" and "" read 0.
    return end == p ? 0.0 : d;
}

// NaN gives 0 and other values lose their fraction toward zero. The upper test uses >= because the
// largest int64_t has no exact double: the nearest is 2^63, already one too many to convert.
int64_t doubleToInt64(double d) {
    if (std::isnan(d)) return 0;
    // Saturate instead of the undefined behaviour of an out-of-range conversion.
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// Integers are parsed directly to keep all 64 bits: "9007199254740993" would end in 2 after a trip
// through double.
int64_t stringToInt64(const std::string& s) {
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    const char* start = p;
    // from_chars accepts no leading plus sign, while strtod does; `start` therefore still includes
    // it.
    if (*p == '+') ++p;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(p, s.c_str() + s.size(), v);
    // Digits followed by '.', 'e' or 'E' may be only part of a number, so "1e3" goes through
    // strtod and gives 1000, not 1. Overflowing digits take that route too and saturate. "12px"
    // returns 12 here.
    if (ec == std::errc() && (*end == 0 || (*end != '.' && *end != 'e' && *end != 'E'))) return v;
    return doubleToInt64(stringToDouble(start));
}

}  // namespace

int64_t Value::asInt64() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Type::Integer: return std::get<int64_t>(v_);
        case Type::Real: return doubleToInt64(std::get<double>(v_));
        case Type::String: return stringToInt64(std::get<std::string>(v_));
        default: return 0;
    }
}

// Clamps instead of wrapping: 3000000000 reads 2147483647.
int Value::asInt() const {
    int64_t v = asInt64();
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double Value::asDouble() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(v_) ? 1.0 : 0.0;
        // Above 2^53 a double can't hold every integer, so large values may be rounded.
        case Type::Integer: return static_cast<double>(std::get<int64_t>(v_));
        case Type::Real: return std::get<double>(v_);
        case Type::String: return stringToDouble(std::get<std::string>(v_));
        default: return 0.0;
    }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

// Doesn't go through asInt64(), so 0.5 is true although it reads 0 as an integer. Text is true for
// the listed spellings or a nonzero number; "on" is false.
bool Value::asBool() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(v_);
        case Type::Integer: return std::get<int64_t>(v_) != 0;
        case Type::Real: return std::get<double>(v_) != 0.0;
        case Type::String: {
            const std::string& s = std::get<std::string>(v_);
            if (s == "true" || s == "TRUE" || s == "True" || s == "yes" || s == "YES") return true;
            return stringToDouble(s) != 0.0;
        }
        default: return false;
    }
}

std::string Value::asString() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(v_) ? "true" : "false";
        case Type::Integer: return std::to_string(std::get<int64_t>(v_));
        case Type::Real: {
            // Shortest text that reads back as the same double.
            char buf[64];
            // A whole number gets no decimal point: 2.0 becomes "2".
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(v_));
            return ec == std::errc() ? std::string(buf, end) : std::string();
        }
        case Type::String: return std::get<std::string>(v_);
        default: return {};
    }
}

// The reference points into this Value when it holds a map, so it must not be used after the Value
// is changed or destroyed.
const ValueMap& Value::asValueMap() const {
    const ValueMap* m = std::get_if<ValueMap>(&v_);
    return m ? *m : kEmptyMap;
}

const ValueVector& Value::asValueVector() const {
    const ValueVector* v = std::get_if<ValueVector>(&v_);
    return v ? *v : kEmptyVector;
}

}  // namespace eng
