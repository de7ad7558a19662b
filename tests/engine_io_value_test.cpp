// Value conversions as the level reader relies on them: numbers between each other, numeric
// text to numbers, everything else to 0 / false / "".
#include <gtest/gtest.h>

#include <limits>

#include "engine/value.h"

namespace {

using eng::Value;

// Checks what an eng::Value gives when it is read as a type other than its own. Each table row
// pairs one value with the result expected from every reader, and a parameterised test runs all
// the reads on that row. Plain tests after it cover numbers beyond the target's range, access to
// containers and equality.
struct Conversion {
    const char* name;
    Value value;
    int asInt;
    double asDouble;
    bool asBool;
    const char* asString;
};

class ValueConversion : public testing::TestWithParam<Conversion> {};

TEST_P(ValueConversion, ReadsAsEveryType) {
    const Conversion& c = GetParam();
    EXPECT_EQ(c.value.asInt(), c.asInt);
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
    // The float has no column of its own; it is expected to be the double narrowed.
    EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
    EXPECT_EQ(c.value.asBool(), c.asBool);
    EXPECT_EQ(c.value.asString(), c.asString);
}

// Truncation goes toward zero, so -0.5 reads as 0, yet it is true because it is not zero. The
// words "true" and "YES" are true although they read as 0 in numbers. Text comes back unchanged,
// with its padding or exponent, while 0.1 must print in its shortest form.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueConversion,
    testing::Values(
        Conversion{"null", Value(), 0, 0, false, ""},
        Conversion{"true", Value(true), 1, 1, true, "true"},
        Conversion{"false", Value(false), 0, 0, false, "false"},
        Conversion{"int", Value(42), 42, 42, true, "42"},
        Conversion{"negative", Value(-7), -7, -7, true, "-7"},
        Conversion{"zero", Value(0), 0, 0, false, "0"},
        Conversion{"real_truncates", Value(2.75), 2, 2.75, true, "2.75"},
        Conversion{"negative_real", Value(-0.5), 0, -0.5, true, "-0.5"},
        Conversion{"real_shortest_text", Value(0.1), 0, 0.1, true, "0.1"},
        Conversion{"numeric_text", Value("17"), 17, 17, true, "17"},
        Conversion{"real_text", Value("1.5"), 1, 1.5, true, "1.5"},
        Conversion{"exponent_text", Value("2e3"), 2000, 2000, true, "2e3"},
        Conversion{"padded_text", Value("  9"), 9, 9, true, "  9"},
        Conversion{"word_true", Value("true"), 0, 0, true, "true"},
        Conversion{"word_yes", Value("YES"), 0, 0, true, "YES"},
        Conversion{"plain_text", Value("hello"), 0, 0, false, "hello"},
        Conversion{"empty_text", Value(""), 0, 0, false, ""},
        Conversion{"vector", Value(eng::ValueVector{Value(1)}), 0, 0, false, ""},
        Conversion{"map", Value(eng::ValueMap{{"a", Value(1)}}), 0, 0, false, ""}),
    [](const testing::TestParamInfo<Conversion>& info) { return std::string(info.param.name); });

TEST(Value, OutOfRangeNumbersSaturateInsteadOfWrapping) {
    // The low 32 bits of 2^40 are all zero, so plain narrowing would give 0 here.
    EXPECT_EQ(Value(int64_t{1} << 40).asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(Value(-(int64_t{1} << 40)).asInt(), std::numeric_limits<int>::min());
    EXPECT_EQ(Value(1e300).asInt64(), std::numeric_limits<int64_t>::max());
    // Twenty nines exceed even 64 bits, so the text must saturate too. NaN has no nearest integer
    // and reads as 0.
    EXPECT_EQ(Value("99999999999999999999").asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()).asInt(), 0);
}

// A wrong type gives an empty container, so lookups can be chained without checking each step.
// mapOrNull returns null instead, which tells "not a map" from "an empty map".
TEST(Value, ContainersGiveEmptyOnTheWrongType) {
    EXPECT_TRUE(Value(3).asValueMap().empty());
    EXPECT_TRUE(Value("x").asValueVector().empty());
    Value nested(eng::ValueMap{{"inner", Value(eng::ValueVector{Value(1), Value("two")})}});
    // An ASSERT, because the next line indexes element 1 and must not run on a shorter vector.
    ASSERT_EQ(nested.asValueMap().at("inner").asValueVector().size(), 2u);
    EXPECT_EQ(nested.asValueMap().at("inner").asValueVector()[1].asString(), "two");
    EXPECT_EQ(Value(3).mapOrNull(), nullptr);
    EXPECT_NE(nested.mapOrNull(), nullptr);
}

// Values that convert to the same number are still unequal when their types differ.
TEST(Value, EqualityDistinguishesTypes) {
    EXPECT_EQ(Value(1), Value(1));
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value("1"), Value(1));
}

}  // namespace
