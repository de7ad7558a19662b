// Value: the nested data of a property list (dict / array / string / integer / real / bool).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Vector, Map };
    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<int64_t>(i)) {}
    Value(int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(ValueVector v) : v_(std::move(v)) {}
    Value(ValueMap m) : v_(std::move(m)) {}

    Type getType() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return getType() == Type::Null; }
    // Conversions as a property-list reader expects them: numbers convert between each other,
    // strings holding numbers convert to numbers, anything else gives 0 / false / "".
    int asInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;
    const ValueMap& asValueMap() const;        // an empty map when not a map
    const ValueVector& asValueVector() const;  // an empty vector when not a vector
    ValueMap* mapOrNull() { return std::get_if<ValueMap>(&v_); }
    const ValueMap* mapOrNull() const { return std::get_if<ValueMap>(&v_); }

    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, ValueVector, ValueMap> v_;
};

}  // namespace eng
