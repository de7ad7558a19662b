// Property lists: the XML reader's errors for malformed and truncated files (file, line and
// reason, never an empty success), round trips through the reproducible writer, the binary
// format, and file lookup through the search paths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/device.h"
#include "engine/files.h"
#include "engine/plist_xml.h"

namespace {

using eng::Value;
using eng::ValueMap;
using eng::ValueVector;

// One row of the malformed-input table. The text is a std::string rather than a C string because
// some rows carry NUL or other raw bytes and are built with an explicit length.
struct Malformed {
    const char* name;
    std::string text;
    const char* reason;  // a part of the message
    int line;            // 0: any line
};

std::string wrap(const std::string& body) { return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n"; }

class MalformedPlist : public testing::TestWithParam<Malformed> {};

// Runs once for each row of kMalformed. The parse has to fail, leave a null root, and give a
// message that begins with the file name passed in and contains the row's reason. Where the row
// names a line, that line has to follow the file name.
TEST_P(MalformedPlist, GivesFileLineAndReason) {
    const Malformed& c = GetParam();
    eng::PlistResult r = eng::parsePlist(c.text, "levels.plist");
    ASSERT_FALSE(r.ok()) << "accepted: " << c.text;
    EXPECT_TRUE(r.root.isNull()) << "a failed read must not hand back a partial value";
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test: 0 when the prefix is there, npos otherwise.
    EXPECT_EQ(r.error.rfind("levels.plist:", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    if (c.line) {
        EXPECT_NE(r.error.find("levels.plist:" + std::to_string(c.line) + ":"), std::string::npos) << r.error;
    }
}

std::string deepArrays(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<array>";
    for (int i = 0; i < depth; ++i) s += "</array>";
    return wrap(s);
}

const Malformed kMalformed[] = {
    Malformed{"empty", "", "empty file", 0},
    Malformed{"blank", " \n\t\n", "empty file", 0},
    Malformed{"truncated_in_dict", "<plist>\n<dict>\n<key>a</key>\n<integer>1</integer>\n", "truncated", 0},
    Malformed{"truncated_in_tag", "<plist>\n<dict>\n<key>a</ke", "truncated", 0},
    Malformed{"truncated_in_text", "<plist><dict><key>Main_Le", "truncated", 0},
    Malformed{"mismatched_tags", "<plist>\n<dict>\n</array>\n</plist>", "not well-formed XML", 3},
    Malformed{"not_xml", "hello world", "not well-formed XML", 1},
    Malformed{"root_not_plist", "<dict/>", "root element is <dict>", 1},
    Malformed{"no_value", "<plist></plist>", "holds no value", 0},
    Malformed{"two_values", wrap("<dict/>\n<array/>"), "more than one value", 4},
    Malformed{"key_without_value", wrap("<dict>\n<key>Total_Moves</key>\n</dict>"), "\"Total_Moves\" has no value", 4},
    Malformed{"two_keys", wrap("<dict>\n<key>a</key>\n<key>b</key>\n<integer>1</integer>\n</dict>"), "\"a\" has no value", 5},
    Malformed{"value_without_key", wrap("<dict>\n<integer>1</integer>\n</dict>"), "where a <key> was expected", 4},
    Malformed{"bad_integer", wrap("<dict>\n<key>a</key>\n<integer>12x</integer>\n</dict>"), "\"12x\" is not a whole number", 5},
    Malformed{"real_as_integer", wrap("<integer>1.5</integer>"), "not a whole number", 3},
    Malformed{"empty_integer", wrap("<integer></integer>"), "not a whole number", 3},
    Malformed{"huge_integer", wrap("<integer>99999999999999999999</integer>"), "out of range", 3},
    Malformed{"bad_real", wrap("<real>abc</real>"), "\"abc\" is not a number", 3},
    Malformed{"unknown_element", wrap("<dict>\n<key>a</key>\n<float>1</float>\n</dict>"), "unknown element <float>", 5},
    Malformed{"duplicate_key", wrap("<dict>\n<key>a</key><true/>\n<key>a</key><false/>\n</dict>"), "duplicate key \"a\"", 5},
    Malformed{"text_in_dict", wrap("<dict>\nstray\n<key>a</key><true/>\n</dict>"), "unexpected text \"stray\"", 3},
    Malformed{"text_in_array", wrap("<array><true/>oops</array>"), "unexpected text \"oops\"", 3},
    Malformed{"element_in_string", wrap("<string>a<b/>c</string>"), "<b> inside <string>", 3},
    Malformed{"content_in_true", wrap("<true>yes</true>"), "<true> must be empty", 3},
    Malformed{"bad_date", wrap("<date>yesterday</date>"), "not of the form", 3},
    Malformed{"bad_base64", wrap("<data>AB$C</data>"), "not base64", 3},
    Malformed{"base64_wrong_length", wrap("<data>A</data>"), "wrong length", 3},
    Malformed{"too_deep", deepArrays(300), "nesting deeper", 0},
    Malformed{"short_binary", std::string("bplist00\x01", 9), "truncated", 0},
    // References to what XML has no character for, and ampersands that start no reference.
    Malformed{"reference_to_nul", wrap("<array>\n<string>a&#0;b</string>\n</array>"), "\"&#0;\" is not a character XML allows", 4},
    Malformed{"reference_past_unicode", wrap("<string>&#x110000;</string>"), "\"&#x110000;\" is not a character XML allows", 3},
    Malformed{"reference_to_a_surrogate", wrap("<string>&#xD800;</string>"), "\"&#xD800;\" is not a character XML allows", 3},
    Malformed{"reference_to_a_control", wrap("<string>&#27;</string>"), "\"&#27;\" is not a character XML allows", 3},
    Malformed{"reference_not_a_number", wrap("<string>&#x-41;</string>"), "is not a character XML allows", 3},
    Malformed{"unknown_entity", wrap("<string>a &b; c</string>"), "unknown entity \"&b;\" in <string>", 3},
    Malformed{"bare_ampersand", wrap("<dict>\n<key>a & b</key><true/>\n</dict>"), "a bare '&' (write &amp;)", 4},
    Malformed{"bad_reference_in_a_number", wrap("<integer>&#x31;&x;</integer>"), "unknown entity \"&x;\" in <integer>", 3},
    // Nothing but layout, comments and processing instructions around the root element.
    Malformed{"text_after_the_list", wrap("<true/>") + "tail", "text \"tail\" after </plist>", 5},
    Malformed{"second_root", wrap("<true/>") + "<plist><false/></plist>\n", "a second root element <plist> after </plist>", 5},
    Malformed{"text_before_the_root", "junk\n<plist><true/></plist>", "text \"junk\" before the root element", 1},
    Malformed{"cdata_after_the_list", wrap("<true/>") + "<![CDATA[x]]>", "text \"x\" after </plist>", 5},
    Malformed{"declaration_after_the_list", wrap("<true/>") + "<?xml version=\"1.0\"?>", "an XML declaration after </plist>", 5},
    Malformed{"nul_after_the_list", wrap("<true/>") + std::string("<?x?>\0\n<junk", 13), "a NUL byte", 5},
    Malformed{"declaration_after_layout", "\n<?xml version=\"1.0\"?><plist><true/></plist>", "not at the start of the file", 2},
};

// The lambda turns the row's name into the test's name. GoogleTest needs these to be unique within
// the suite and made of letters, digits and underscores, which limits what a new row may be
// called.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedPlist, testing::ValuesIn(kMalformed),
    [](const testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

// Cuts a written file after each possible number of bytes, from none up to one short of the whole.
// A cut may be refused or accepted, but an accepted one must already hold the complete level, so a
// half-read dict can't pass for a shorter list.
TEST(Plist, EveryPrefixOfAGoodFileIsAnErrorOrTheWholeValue) {
    ValueMap level{{"Total_Moves", Value(12)}, {"Box_Color", Value(ValueMap{{"Color_1", Value(3)}})}};
    std::string text = eng::writePlistXml(Value(ValueMap{{"Main_Level_1", Value(level)}}));
    for (size_t n = 0; n < text.size(); ++n) {
        eng::PlistResult r = eng::parsePlist(text.substr(0, n), "cut.plist");
        // Only cuts inside the trailing "</plist>\n" may still hold the complete value.
        if (r.ok()) {
            // The bound is the start of the root's closing tag, found together with the plist end
            // tag after it. Cuts past that point are allowed to succeed but are not required to;
            // the check only forbids success before it.
            EXPECT_GE(n, text.rfind("</dict>\n</plist>")) << "prefix of " << n << " bytes accepted";
            EXPECT_EQ(r.root.asValueMap().at("Main_Level_1").asValueMap(), level);
        } else {
            EXPECT_EQ(r.error.rfind("cut.plist:", 0), 0u) << r.error;
        }
    }
}

// Covers the value types in one nested dict, along with how each treats its text: numbers ignore
// surrounding spaces, strings keep theirs even when they are nothing but a space, and entities are
// decoded while CDATA is taken literally.
TEST(Plist, ReadsEveryTypeNested) {
    std::string text = wrap(
        "<dict>\n"
        "  <key>Main_Level_1</key>\n"
        "  <dict>\n"
        "    <key>Total_Moves</key> <integer> 12 </integer>\n"
        "    <key>Square_Scale</key> <real>0.75</real>\n"
        "    <key>Is_Lock_View</key> <true/>\n"
        "    <key>Is_Roboat_View</key> <false/>\n"
        "    <key>Name</key> <string>  A &amp; B &lt;1&gt;  </string>\n"
        "    <key>Blank</key> <string> </string>\n"
        "    <key>Cdata</key> <string><![CDATA[<raw>]]></string>\n"
        "    <key>When</key> <date>2024-05-01T12:00:00Z</date>\n"
        "    <key>Blob</key> <data>AAEC\n/w==</data>\n"
        "    <key>List</key> <array><integer>-3</integer><string>two</string><array/><dict/></array>\n"
        "  </dict>\n"
        "</dict>");
    eng::PlistResult r = eng::parsePlist(text, "t.plist");
    ASSERT_TRUE(r.ok()) << r.error;
    // The reference points into the tree owned by r, so r has to stay alive for the checks that
    // follow.
    const ValueMap& l = r.root.asValueMap().at("Main_Level_1").asValueMap();
    EXPECT_EQ(l.at("Total_Moves"), Value(12));
    EXPECT_EQ(l.at("Square_Scale"), Value(0.75));
    EXPECT_EQ(l.at("Is_Lock_View"), Value(true));
    EXPECT_EQ(l.at("Is_Roboat_View"), Value(false));
    EXPECT_EQ(l.at("Name"), Value("  A & B <1>  "));
    EXPECT_EQ(l.at("Blank"), Value(" "));
    EXPECT_EQ(l.at("Cdata"), Value("<raw>"));
    // A date comes back as its text, not as a type of its own. The binary reader is held to the
    // same form in BinaryPlist.ReadsEveryType, so callers need not know which format a file had.
    EXPECT_EQ(l.at("When"), Value("2024-05-01T12:00:00Z"));
    // Data comes back as a string of raw bytes. AAEC decodes to 00 01 02 and /w== to ff, and the
    // line break between them in the source is skipped. The explicit length 4 is needed because
    // the first byte is NUL.
    EXPECT_EQ(l.at("Blob"), Value(std::string("\x00\x01\x02\xff", 4)));
    EXPECT_EQ(l.at("List"), Value(ValueVector{Value(-3), Value("two"), Value(ValueVector{}), Value(ValueMap{})}));
}

// A byte order mark, CRLF line ends, a DOCTYPE and comments, including one between a key and its
// value, must leave no trace in the result. The comparison is with the whole root, so a stray
// entry or text would show.
TEST(Plist, DeclarationsDoctypesAndCommentsAreSkipped) {
    std::string text =
        "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!DOCTYPE plist SYSTEM \"plist.dtd\">\r\n"
        "<plist version=\"1.0\"><!-- levels -->\r\n"
        "<dict><!-- first --><key>a</key><!-- value next --><integer>1</integer></dict>\r\n"
        "</plist>\r\n";
    eng::PlistResult r = eng::parsePlist(text, "crlf.plist");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.root, Value(ValueMap{{"a", Value(1)}}));
}

// A tree of awkward values shared by the writer, PlistDict and one-pass reader tests. It holds
// both ends of the 64-bit range, reals that are hard to print exactly, text needing escapes, empty
// containers, an empty key and a list inside a dict inside a list. Adding a value here widens what
// those tests cover, and it has to be one the one-pass reader takes, because both tables expect
// the fast path for the written form.
Value sampleTree() {
    // The smallest 64-bit integer is spelt as a subtraction because its digits without the sign do
    // not fit int64_t, and a minus sign in C++ is applied only after the literal has been read.
    ValueVector list{Value(int64_t{-9223372036854775807} - 1), Value(int64_t{9223372036854775807}), Value(0.1),
                     Value(1e-300), Value(-2.5e10), Value(true), Value(false), Value("tab\there"),
                     Value("ü & <tags> \"quoted\""), Value(ValueVector{}), Value(ValueMap{})};
    // As text Color_10 sorts before Color_2, while by number it would come after it. The names
    // make a difference in key ordering visible in the written bytes.
    ValueMap inner{{"Color_1", Value(1)}, {"Color_10", Value(10)}, {"Color_2", Value(2)}};
    return Value(ValueMap{{"list", Value(list)}, {"inner", Value(inner)}, {"", Value("empty key")},
                          {"deep", Value(ValueVector{Value(ValueMap{{"x", Value(ValueVector{Value(3.25)})}})})}});
}

// Checks the round trip both ways: reading the output restores an equal tree, and writing that
// tree again gives identical bytes. The first catches lost digits or escapes; the second catches
// output that depends on how the tree was built.
TEST(Plist, WriterRoundTripsANestedTreeExactly) {
    Value tree = sampleTree();
    std::string once = eng::writePlistXml(tree);
    eng::PlistResult r = eng::parsePlist(once, "round.plist");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.root, tree);
    EXPECT_EQ(eng::writePlistXml(r.root), once) << "writing what was read must give the same bytes";
}

// Pins the exact bytes of the writer. The keys go in as b, a, c and come out as a, b, c; nesting
// is indented by tabs, the root dict is not indented under plist, and an empty dict is written as
// a single tag. A deliberate change of format has to change this text too.
TEST(Plist, WriterOutputIsFixed) {
    Value v(ValueMap{{"b", Value(ValueVector{Value(1), Value(0.5)})}, {"a", Value(true)}, {"c", Value(ValueMap{})}});
    EXPECT_EQ(eng::writePlistXml(v),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>a</key>\n"
              "\t<true/>\n"
              "\t<key>b</key>\n"
              "\t<array>\n"
              "\t\t<integer>1</integer>\n"
              "\t\t<real>0.5</real>\n"
              "\t</array>\n"
              "\t<key>c</key>\n"
              "\t<dict/>\n"
              "</dict>\n"
              "</plist>\n");
}

// {"Total_Moves":12, "Square_Scale":0.75, "Is_Lock_View":true, "Name":"Stufe ü" (UTF-16),
//  "Big":-5, "Items":[1,"two",false,{"k":2.5}], "When":2024-05-01 12:00:00, "Blob":00 01 02,
//  "Empty":{}}
const unsigned char kBinary[] = {
    0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xd9, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x15, 0x16, 0x17, 0x18, 0x53, 0x42, 0x69, 0x67, 0x54, 0x42, 0x6c, 0x6f, 0x62,
    0x55, 0x45, 0x6d, 0x70, 0x74, 0x79, 0x5c, 0x49, 0x73, 0x5f, 0x4c, 0x6f, 0x63, 0x6b, 0x5f, 0x56, 0x69, 0x65,
    0x77, 0x55, 0x49, 0x74, 0x65, 0x6d, 0x73, 0x54, 0x4e, 0x61, 0x6d, 0x65, 0x5c, 0x53, 0x71, 0x75, 0x61, 0x72,
    0x65, 0x5f, 0x53, 0x63, 0x61, 0x6c, 0x65, 0x5b, 0x54, 0x6f, 0x74, 0x61, 0x6c, 0x5f, 0x4d, 0x6f, 0x76, 0x65,
    0x73, 0x54, 0x57, 0x68, 0x65, 0x6e, 0x13, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfb, 0x43, 0x00, 0x01,
    0x02, 0xd0, 0x09, 0xa4, 0x0f, 0x10, 0x11, 0x12, 0x10, 0x01, 0x53, 0x74, 0x77, 0x6f, 0x08, 0xd1, 0x13, 0x14,
    0x51, 0x6b, 0x23, 0x40, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x67, 0x00, 0x53, 0x00, 0x74, 0x00, 0x75,
    0x00, 0x66, 0x00, 0x65, 0x00, 0x20, 0x00, 0xfc, 0x23, 0x3f, 0xe8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10,
    0x0c, 0x33, 0x41, 0xc5, 0xf1, 0x33, 0x20, 0x00, 0x00, 0x00, 0x08, 0x1b, 0x1f, 0x24, 0x2a, 0x37, 0x3d, 0x42,
    0x4f, 0x5b, 0x60, 0x69, 0x6d, 0x6e, 0x6f, 0x74, 0x76, 0x7a, 0x7b, 0x7e, 0x80, 0x89, 0x98, 0xa1, 0xa3, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x19, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xac};

// Takes the length from sizeof because the array contains zero bytes, at which a conversion from a
// plain character pointer would stop.
std::string binarySample() { return std::string(reinterpret_cast<const char*>(kBinary), sizeof kBinary); }

// The binary reader must give the same kinds of value as the XML reader: a date as text in the XML
// form, a blob as a string of bytes, and a UTF-16 string converted to UTF-8, in which ü is the two
// bytes c3 bc.
TEST(BinaryPlist, ReadsEveryType) {
    eng::PlistResult r = eng::parsePlist(binarySample(), "b.plist");
    ASSERT_TRUE(r.ok()) << r.error;
    const ValueMap& m = r.root.asValueMap();
    EXPECT_EQ(m.at("Total_Moves"), Value(12));
    EXPECT_EQ(m.at("Square_Scale"), Value(0.75));
    EXPECT_EQ(m.at("Is_Lock_View"), Value(true));
    EXPECT_EQ(m.at("Name"), Value("Stufe \xc3\xbc"));
    EXPECT_EQ(m.at("Big"), Value(-5));
    EXPECT_EQ(m.at("Items"), Value(ValueVector{Value(1), Value("two"), Value(false), Value(ValueMap{{"k", Value(2.5)}})}));
    EXPECT_EQ(m.at("When"), Value("2024-05-01T12:00:00Z"));
    EXPECT_EQ(m.at("Blob"), Value(std::string("\x00\x01\x02", 3)));
    EXPECT_EQ(m.at("Empty"), Value(ValueMap{}));
}

// Two sweeps over one valid file. In the first, each proper prefix must be refused, which fits a
// format whose trailer is the last part of the file. In the second, one byte at a time is changed
// from index 8 onwards, past the bplist00 signature, so the bytes still go to the binary reader.
TEST(BinaryPlist, TruncatedOrDamagedBytesNeverCrash) {
    std::string good = binarySample();
    for (size_t n = 0; n < good.size(); ++n) {
        eng::PlistResult r = eng::parsePlist(good.substr(0, n), "cut.bplist");
        EXPECT_FALSE(r.ok()) << "prefix of " << n << " bytes accepted";
        EXPECT_EQ(r.error.rfind("cut.bplist:", 0), 0u) << r.error;
    }
    // Every single damaged byte gives a value or an error naming the file; the sanitizer build
    // catches any read outside the buffer.
    for (size_t i = 8; i < good.size(); ++i) {
        // The three masks change the lowest bit, the highest bit and all eight bits. They turn a
        // byte such as 0x08 into 0x09, 0x88 and 0xf7, so small shifts, large jumps and full
        // inversions of sizes and offsets are all tried.
        for (unsigned char flip : {0x01, 0x80, 0xff}) {
            std::string bad = good;
            bad[i] = static_cast<char>(bad[i] ^ flip);
            eng::PlistResult r = eng::parsePlist(bad, "bad.bplist");
            // Success is allowed here. A changed byte inside a string or number still leaves a
            // well-formed file, just with another value, so only the wording of a failure is
            // checked.
            if (!r.ok()) {
                EXPECT_EQ(r.error.rfind("bad.bplist:", 0), 0u) << r.error;
            }
        }
    }
}

// Builds the smallest looping file by hand: 8 signature bytes, a 2-byte object, a 1-byte offset
// table and the 32-byte trailer. The reader has to notice that it is already inside the object it
// is asked to read, or it would recurse without end.
TEST(BinaryPlist, ACycleIsRefused) {
    // One array whose only element is itself.
    std::string b = "bplist00";
    // The high half of 0xa1 marks an array and the low half gives its length, 1. The byte after it
    // is the reference to its one element: object 0, which is this same array.
    b += static_cast<char>(0xa1);
    b += static_cast<char>(0x00);
    size_t table = b.size();
    // The offset table has a single entry, saying that object 0 starts at byte 8, right after the
    // signature.
    b += static_cast<char>(8);
    // Trailer fields are big-endian, so the small values go into the last byte of each. Byte 6 is
    // the size of an offset, byte 7 the size of a reference, byte 15 the object count, and byte 31
    // the position of the offset table, here 10. The index of the top object stays 0.
    std::string trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = 1;
    trailer[31] = static_cast<char>(table);
    b += trailer;
    eng::PlistResult r = eng::parsePlist(b, "loop.bplist");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error.find("contains itself"), std::string::npos) << r.error;
}

// A dictionary list opened by entry must give exactly what the whole reader gives: the same
// keys and values, or the same error. `indexed` says whether the quick pass is expected to follow
// the file (false: it must fall back to the whole reader).
struct DictCase {
    const char* name;
    std::string text;
    bool indexed;
};

// The whole reader's view of a dictionary list: its entries, or its error.
std::pair<ValueMap, std::string> wholeRead(const std::string& text) {
    eng::PlistResult r = eng::parsePlist(text, "t.plist");
    // On failure the map is left empty, just as entryRead leaves it, so two results can be
    // compared as pairs.
    if (!r.ok()) return {{}, r.error};
    // parsePlist accepts a root of another type, but a dictionary list does not. The message is
    // therefore built here and has to match PlistDict's own word for word, including the file name
    // t.plist that the tests pass to parse.
    if (!r.root.mapOrNull()) return {{}, "t.plist: the root of the property list is not a dict"};
    return {r.root.asValueMap(), ""};
}

// The same through PlistDict, every entry read.
std::pair<ValueMap, std::string> entryRead(const eng::PlistDict& d) {
    if (!d.ok()) return {{}, d.error()};
    ValueMap out;
    for (const std::string& key : d.keys()) {
        eng::PlistResult e = d.entry(key);
        // The first entry that fails ends the read, and the values gathered so far are dropped,
        // which makes one bad entry look like the single error of the whole reader.
        if (!e.ok()) return {{}, e.error};
        out.emplace(key, e.root);
    }
    return {out, ""};
}

class PlistDictAgrees : public testing::TestWithParam<DictCase> {};

// First checks which way the text was opened, then that both ways give the same values and the
// same error. Rows expected not to be indexed are still compared in full, so the fallback is
// tested as well as the quick pass.
TEST_P(PlistDictAgrees, WithTheWholeReader) {
    const DictCase& c = GetParam();
    eng::PlistDict d = eng::PlistDict::parse(c.text, "t.plist");
    EXPECT_EQ(d.indexed(), c.indexed);
    auto [wantValues, wantError] = wholeRead(c.text);
    auto [gotValues, gotError] = entryRead(d);
    EXPECT_EQ(gotError, wantError);
    EXPECT_EQ(Value(gotValues), Value(wantValues));
    // Asking for a key that is absent is an ordinary failed result that quotes the key, whether
    // the list was indexed or read whole.
    if (d.ok()) {
        EXPECT_FALSE(d.contains("no such key"));
        EXPECT_NE(d.entry("no such key").error.find("no entry \"no such key\""), std::string::npos);
    }
}

// Some rows hold closing tags inside CDATA or comments, which must not end a container, and others
// have end tags that are nearly right, such as arrays for array, which must not be taken for the
// real one. The NUL row gives its length, 45 bytes, to keep the text after the NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, PlistDictAgrees,
    testing::Values(
        DictCase{"written", eng::writePlistXml(sampleTree()), true},
        DictCase{"nested_levels",
                 wrap("<dict>\n<key>Main_Level_1</key>\n<dict><key>Box_Color</key><dict><key>Color_1</key>"
                      "<integer>3</integer></dict><key>Is_Lock_View</key><true/></dict>\n"
                      "<key>Main_Level_2</key>\n<dict/>\n</dict>"),
                 true},
        DictCase{"bom_crlf_doctype_comments",
                 "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                 "<!DOCTYPE plist PUBLIC \"-//x//DTD PLIST 1.0//EN\" \"plist.dtd\">\r\n"
                 "<plist version=\"1.0\"><!-- levels -->\r\n"
                 "<dict><!-- first --><key>a</key><!-- value next --><integer>1</integer></dict>\r\n"
                 "</plist>\r\n<!-- end -->\n",
                 true},
        DictCase{"tags_inside_text_and_comments",
                 wrap("<dict><key>a</key><array><string><![CDATA[</array></dict>]]></string>"
                      "<!-- </plist> --><string>x &gt; y</string></array><key>b</key><string/></dict>"),
                 true},
        DictCase{"attributes", wrap("<dict><key>a</key><dict kind='one&gt;' n=\"2\"><key>k</key><false/></dict></dict>"),
                 true},
        DictCase{"keys_with_spaces_and_empty", wrap("<dict><key> a b </key><true/><key></key><false/></dict>"), true},
        DictCase{"processing_instruction_in_entry", wrap("<dict><key>a</key><array><?note x?><true/></array></dict>"), true},
        DictCase{"escaped_key", wrap("<dict><key>a&amp;b</key><true/></dict>"), false},
        DictCase{"empty_root", wrap("<dict/>"), false},
        DictCase{"root_not_a_dict", wrap("<array><true/></array>"), false},
        DictCase{"binary", binarySample(), false},
        DictCase{"internal_subset", "<!DOCTYPE plist [ <!ENTITY x \"y\"> ]>\n<plist><dict><key>a</key><true/></dict></plist>", false},
        DictCase{"second_declaration", wrap("<dict><?xml version=\"1.0\"?><key>a</key><true/></dict>"), false},
        DictCase{"text_after_the_list", wrap("<dict><key>a</key><true/></dict>") + "tail", false},
        DictCase{"stray_text", wrap("<dict>stray<key>a</key><true/></dict>"), false},
        DictCase{"duplicate_key", wrap("<dict><key>a</key><true/><key>a</key><false/></dict>"), false},
        DictCase{"key_without_value", wrap("<dict><key>a</key></dict>"), false},
        DictCase{"mis_nested_in_an_entry", wrap("<dict><key>a</key><array><dict></array></dict></dict>"), false},
        DictCase{"longer_end_name", wrap("<dict><key>a</key><array></arrays></array></dict>"), false},
        DictCase{"end_tags_with_layout",
                 wrap("<dict><key>a</key><array><integer>1</integer ><string>k</string\n><dict ><key>x</key >"
                      "<true/></dict\t></array></dict>"),
                 true},
        DictCase{"misspelt_end_tag", wrap("<dict><key>a</key><array><integer>1</integez></array></dict>"), false},
        DictCase{"misspelt_key_end_tag", wrap("<dict><key>a</key><dict><key>b</kez><true/></dict></dict>"), false},
        DictCase{"nul_byte", wrap(std::string("<dict><key>a</key><string>x\0y</string></dict>", 45)), false},
        DictCase{"empty_file", "", false}),
    [](const testing::TestParamInfo<DictCase>& info) { return std::string(info.param.name); });

// Compares values and error together for each cut, so a truncated file must be reported in the
// same words by both readers. Whether a given cut was indexed is left open.
TEST(PlistDict, EveryPrefixOfAGoodFileAgreesWithTheWholeReader) {
    std::string text = eng::writePlistXml(sampleTree());
    for (size_t n = 0; n < text.size(); ++n) {
        const std::string cut = text.substr(0, n);
        eng::PlistDict d = eng::PlistDict::parse(cut, "t.plist");
        EXPECT_EQ(entryRead(d), wholeRead(cut)) << "prefix of " << n << " bytes";
    }
}

// Opening a list with the quick pass checks its structure, not the contents of each entry. So ok()
// can hold for a file with a bad number in it, a sound entry can still be read, and the fault
// appears only when its own entry is asked for. Callers have to check each entry's result too.
TEST(PlistDict, AFaultInOneEntryIsReportedWhenThatEntryIsRead) {
    const std::string text = wrap(
        "<dict>\n"
        "<key>good</key>\n"
        "<integer>1</integer>\n"
        "<key>bad</key>\n"
        "<dict>\n"
        "<key>n</key>\n"
        "<integer>12x</integer>\n"
        "</dict>\n"
        "</dict>");
    eng::PlistDict d = eng::PlistDict::parse(text, "t.plist");
    ASSERT_TRUE(d.ok()) << d.error();
    ASSERT_TRUE(d.indexed());
    EXPECT_EQ(d.entry("good").root, Value(1));
    // The same file, line and words the whole reader gives for the file.
    EXPECT_EQ(d.entry("bad").error, eng::parsePlist(text, "t.plist").error);
    EXPECT_EQ(d.entry("bad").error, "t.plist:9: <integer> \"12x\" is not a whole number");
    EXPECT_TRUE(d.entry("bad").root.isNull());
}

// The one-pass reader against the DOM reader: what it accepts reads to the DOM reader's values,
// and everything else (every fault among them) it leaves to the DOM reader, whose messages name
// the file, line and fault.
struct ReaderCase {
    const char* name;
    std::string text;
    bool direct;  // whether the one-pass reader takes it
};

class OnePassReader : public testing::TestWithParam<ReaderCase> {};

// Checks three readings of one text: the one-pass reader, the DOM reader, and parsePlist, which
// has to give the DOM reader's value whichever of them did the work.
TEST_P(OnePassReader, AgreesWithTheDomReaderOrLeavesItTheText) {
    const ReaderCase& c = GetParam();
    const std::optional<Value> direct = eng::readPlistXmlDirect(c.text);
    EXPECT_EQ(direct.has_value(), c.direct);
    const eng::PlistResult dom = eng::readPlistXmlDom(c.text, "t.plist");
    // Each text in this table is valid. A row marked false is therefore something the one-pass
    // reader declines, not a fault; faulty texts are covered by LeavesEveryFaultToTheDomReader.
    ASSERT_TRUE(dom.ok()) << dom.error;
    if (direct) {
        EXPECT_EQ(*direct, dom.root);
    }
    EXPECT_EQ(eng::parsePlist(c.text, "t.plist").root, dom.root);
}

// The accepted rows mark how far the fast path reaches: named entities, spaces in end tags, an
// empty key tag, a plus sign before an integer, and true or false written as a pair of tags.
// Carriage returns inside text are declined, since XML turns a CRLF into a single line feed and
// the text could not be taken over as it stands. If the fast path learns one of the declined
// forms, its flag changes here.
INSTANTIATE_TEST_SUITE_P(
    Table, OnePassReader,
    testing::Values(
        ReaderCase{"written", eng::writePlistXml(sampleTree()), true},
        ReaderCase{"layout_and_attributes",
                   "\xef\xbb\xbf<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//x//EN\" \"p.dtd\">\n<!-- c -->\n"
                   "<plist version='1.0'>\n<dict kind = \"x&amp;y\" >\n<key> k </key>\t<integer> +12 </integer>\n"
                   "<key/><string> </string><key>r</key><real>-2.5e3</real><key>e</key><array  />"
                   "<key>t</key><true></true><key>f</key><false> </false></dict  >\n</plist >\n<?tail x?>\n",
                   true},
        ReaderCase{"named_entities", wrap("<string>&lt;a&gt; &amp; &quot;b&apos;</string>"), true},
        ReaderCase{"long_texts_and_spaced_end_tags",
                   wrap("<array><string>a text longer than a word, then &amp; one entity</string >"
                        "<integer>-9223372036854775808</integer\n><real> 0.000001 </real\t></array>"),
                   true},
        ReaderCase{"carriage_return_late_in_a_long_text", wrap("<string>a text longer than a word\r\nand more</string>"), false},
        ReaderCase{"unsorted_keys", wrap("<dict><key>b</key><true/><key>a</key><false/></dict>"), true},
        ReaderCase{"nested_to_the_limit", deepArrays(257), true},
        ReaderCase{"numeric_entity", wrap("<string>&#65;</string>"), false},
        ReaderCase{"carriage_return_in_text", wrap("<string>a\r\nb</string>"), false},
        ReaderCase{"cdata", wrap("<string><![CDATA[<raw>]]></string>"), false},
        ReaderCase{"comment_in_a_string", wrap("<string>a<!-- c -->b</string>"), false},
        ReaderCase{"comment_in_a_dict", wrap("<dict><!-- c --><key>a</key><true/></dict>"), false},
        ReaderCase{"date_and_data", wrap("<array><date>2024-05-01T12:00:00Z</date><data>AAEC</data></array>"), false},
        ReaderCase{"internal_subset", "<!DOCTYPE plist [ <!ENTITY x \"y\"> ]>\n<plist>\n<true/>\n</plist>\n", false}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// Valid texts the one-pass reader leaves to the DOM reader, which must read them as XML means
// them: references decoded, CDATA as it is, the text around a comment or CDATA kept, spaces too.
TEST(DomReader, ReadsTextsAsXmlMeansThem) {
    struct Case { const char* name; std::string text; std::string want; };
    // The reference row decodes 65 to A, hex 42 to B, and hex 10FFFF, the last code point of
    // Unicode, to four UTF-8 bytes. The last case has no wanted string because its root is a dict;
    // the loop looks for its decoded key instead.
    const Case cases[] = {
        {"cdata_then_a_space", "<string>a<![CDATA[b]]> </string>", "ab "},
        {"comment_between_spaces", "<string> <!-- c --> </string>", "  "},
        {"comment_inside_words", "<string>a <!-- c --> b</string>", "a  b"},
        {"instruction_inside_words", "<string>a<?pi x?>b</string>", "ab"},
        {"character_references", "<string>&#65;&#x42;&#x10FFFF;&#xE9;&#9;</string>", "AB\xF4\x8F\xBF\xBF\xC3\xA9\t"},
        {"reference_next_to_cdata", "<string>&lt;<![CDATA[&amp;]]>&gt;</string>", "<&amp;>"},
        {"key_with_references", "<dict><key>a&#38;b &amp; c</key><true/></dict>", ""},
    };
    for (const Case& c : cases) {
        eng::PlistResult r = eng::parsePlist(wrap(c.text), "t.plist");
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error;
        if (r.root.mapOrNull())
            EXPECT_TRUE(r.root.asValueMap().count("a&b & c")) << c.name;
        else
            EXPECT_EQ(r.root.asString(), c.want) << c.name;
        // The same whole or by entry.
        const std::string listed = wrap("<dict><key>k</key>" + c.text + "</dict>");
        // Puts the same text under a key and reads it through PlistDict, which must give an equal
        // value. An entry read on its own thus follows the same rules for references and CDATA as
        // a whole file.
        EXPECT_EQ(eng::PlistDict::parse(listed, "t.plist").entry("k").root, r.root) << c.name;
    }
}

// The one-pass reader has no way to say what is wrong, so it must return nothing for a faulty text
// and leave the message to the DOM reader. The test tries the malformed texts, the cuts of them,
// and the cuts of a valid file.
TEST(OnePassReader, LeavesEveryFaultToTheDomReader) {
    for (const Malformed& c : kMalformed) {
        EXPECT_FALSE(eng::readPlistXmlDirect(c.text).has_value()) << c.name;
        // Cut anywhere, a fault still goes to the DOM reader.
        for (size_t n = 0; n < c.text.size(); ++n)
            if (eng::readPlistXmlDirect(c.text.substr(0, n))) {
                // Cutting a malformed text can leave a valid one, for example when a row's fault
                // is text after the end tag and the cut falls before it. So acceptance is allowed
                // here, provided the DOM reader accepts the same bytes.
                EXPECT_TRUE(eng::readPlistXmlDom(c.text.substr(0, n), "t").ok()) << c.name << " cut at " << n;
            }
    }
    const std::string written = eng::writePlistXml(sampleTree());
    for (size_t n = 0; n < written.size(); ++n) {
        const std::string cut = written.substr(0, n);
        const std::optional<Value> direct = eng::readPlistXmlDirect(cut);
        const eng::PlistResult dom = eng::readPlistXmlDom(cut, "t.plist");
        // Giving up is a correct answer for a cut text. Only when the one-pass reader returns a
        // value does the DOM reader have to succeed and agree.
        if (!direct) continue;
        ASSERT_TRUE(dom.ok()) << "prefix of " << n << " bytes: " << dom.error;
        EXPECT_EQ(*direct, dom.root) << "prefix of " << n << " bytes";
    }
}

// Runs the readers on the real level file, found through QUILLOR_ASSETS_DIR, which the build has
// to define as a string.
TEST(OnePassReader, ReadsTheShippedLevelFileAsTheDomReaderDoes) {
    std::ifstream in(std::string(QUILLOR_ASSETS_DIR) + "/Duv_Level_Data.plist", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    const std::optional<Value> direct = eng::readPlistXmlDirect(text);
    // A file that could not be opened also ends up here, because it leaves the text empty and the
    // one-pass reader takes no empty text. Check the assets path before suspecting the reader.
    ASSERT_TRUE(direct.has_value()) << "the one-pass reader gave the shipped file up";
    const eng::PlistResult dom = eng::readPlistXmlDom(text, "Duv_Level_Data.plist");
    ASSERT_TRUE(dom.ok()) << dom.error;
    EXPECT_EQ(*direct, dom.root);
    EXPECT_GT(direct->asValueMap().size(), 100u);
    // Entry by entry, as a level start reads it.
    const eng::PlistDict d = eng::PlistDict::parse(text, "Duv_Level_Data.plist");
    // Without an index the loop below would go through the fallback and prove nothing about
    // reading single entries.
    ASSERT_TRUE(d.indexed());
    for (const auto& [key, value] : dom.root.asValueMap()) EXPECT_EQ(d.entry(key).root, value) << key;
}

// Gives each test a fresh directory with two subfolders, a and b, to serve as search paths, and
// removes the tree afterwards.
class FilesFixture : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time out of each
        // other's files. Tests within one process share the name in turn, which works because
        // TearDown deletes the directory.
        dir_ = std::filesystem::temp_directory_path() / ("quillor_files_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "a");
        std::filesystem::create_directories(dir_ / "b");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& rel, const std::string& text) {
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before the path is returned. Binary mode keeps line ends and
        // sizes exact, and an existing file is emptied first.
        std::ofstream(dir_ / rel, std::ios::binary) << text;
        return (dir_ / rel).string();
    }
    std::filesystem::path dir_;
};

TEST_F(FilesFixture, SearchPathsAreTriedInOrder) {
    write("a/x.txt", "from a");
    write("b/x.txt", "from b");
    write("b/only_b.txt", "b");
    eng::Files files;
    files.addSearchPath((dir_ / "a").string());
    // This path is given with a trailing slash and the one before without, and the full path
    // expected below has a single separator either way.
    files.addSearchPath((dir_ / "b").string() + "/");
    EXPECT_EQ(files.readFile("x.txt").value_or(""), "from a");
    EXPECT_EQ(files.fullPathForFilename("only_b.txt"), (dir_ / "b" / "only_b.txt").string());
    // The flag puts the path at the front of the search order. The path is already registered, so
    // it moves rather than appearing twice, and x.txt is now found in b.
    files.addSearchPath((dir_ / "b").string() + "/", true);
    EXPECT_EQ(files.readFile("x.txt").value_or(""), "from b");
    EXPECT_EQ(files.getSearchPaths().size(), 2u) << "adding a path again moves it";
    EXPECT_EQ(files.fullPathForFilename("missing.txt"), "");
    EXPECT_FALSE(files.readFile("missing.txt").has_value());
    EXPECT_EQ(files.fullPathForFilename(""), "");
    EXPECT_EQ(files.fullPathForFilename("a"), "") << "a directory is not a file";
    std::string abs = (dir_ / "a" / "x.txt").string();
    // An absolute path skips the search and comes back unchanged, but only if the file exists;
    // otherwise the result is empty, as for a relative name.
    EXPECT_EQ(files.fullPathForFilename(abs), abs);
    EXPECT_EQ(files.fullPathForFilename(abs + ".nope"), "");
}

// getValueMapFromFile returns just a map, so a failure looks like an empty list to its caller and
// the log is the only place that says why. Each kind of failure must give exactly one error line
// with the file and the reason.
TEST_F(FilesFixture, ValueMapFromFileLogsWhatIsWrong) {
    write("a/good.plist", eng::writePlistXml(Value(ValueMap{{"Main_Level_1", Value(ValueMap{{"Total_Moves", Value(9)}})}})));
    write("a/cut.plist", "<plist>\n<dict>\n<key>Main_Level_1</key>\n<dict>\n");
    write("a/list.plist", wrap("<array/>"));
    eng::Files files;
    files.addSearchPath((dir_ / "a").string());
    EXPECT_EQ(files.getValueMapFromFile("good.plist").at("Main_Level_1").asValueMap().at("Total_Moves").asInt(), 9);

    struct Case { const char* file; const char* reason; };
    for (Case c : {Case{"cut.plist", "truncated"}, Case{"list.plist", "root of the property list is not a dict"},
                   Case{"none.plist", "file not found"}}) {
        // The log is shared and keeps growing, so it is emptied before each case; otherwise the
        // count of one line below would include the earlier cases.
        eng::clearLog();
        EXPECT_TRUE(files.getValueMapFromFile(c.file).empty());
        ASSERT_EQ(eng::logLines().size(), 1u) << c.file;
        EXPECT_EQ(eng::logLines()[0].priority, eng::LogPriority::Error);
        EXPECT_NE(eng::logLines()[0].text.find(c.file), std::string::npos) << eng::logLines()[0].text;
        EXPECT_NE(eng::logLines()[0].text.find(c.reason), std::string::npos) << eng::logLines()[0].text;
    }
    // readPlist hands the error back instead, and names the file by the full path at which the
    // search found it.
    eng::PlistResult r = files.readPlist("cut.plist");
    EXPECT_NE(r.error.find((dir_ / "a" / "cut.plist").string() + ":"), std::string::npos) << r.error;
}

TEST_F(FilesFixture, PlistDictReadsAFileOrSaysWhy) {
    const std::string good = write("a/good.plist", wrap("<dict><key>Main_Level_1</key><dict><key>Total_Moves</key>"
                                                        "<integer>9</integer></dict></dict>"));
    eng::PlistDict d = eng::PlistDict::readFile(good);
    ASSERT_TRUE(d.ok()) << d.error();
    EXPECT_EQ(d.keys(), std::vector<std::string>{"Main_Level_1"});
    EXPECT_EQ(d.entry("Main_Level_1").root, Value(ValueMap{{"Total_Moves", Value(9)}}));

    const std::string cut = write("a/cut.plist", "<plist>\n<dict>\n<key>Main_Level_1</key>\n<dict>\n");
    EXPECT_EQ(eng::PlistDict::readFile(cut).error(), eng::readPlistFile(cut).error);
    const std::string missing = (dir_ / "a" / "none.plist").string();
    // A file that can't be opened has no line to report, so the reason follows the path directly.
    EXPECT_EQ(eng::PlistDict::readFile(missing).error(), missing + ": cannot open");

    // Around a page's end (where a mapped file used to be told from a read one), a kept copy of
    // the opened file, its entries and an entry's fault are the same as a parse of the text.
    const long page = ::sysconf(_SC_PAGESIZE);
    // Entry B is bad on purpose. It still lets the file be indexed, and gives an error to compare
    // as well as a value.
    const std::string head = "<dict><key>A</key><integer>1</integer><key>B</key><integer>x</integer></dict>";
    for (long size : {page - 1, page, page + 1, 3 * page}) {
        std::string text = wrap(head);
        text.insert(text.find("<dict>"), static_cast<size_t>(size) - text.size(), ' ');
        ASSERT_EQ(static_cast<long>(text.size()), size);
        const std::string path = write("a/page_" + std::to_string(size) + ".plist", text);
        std::optional<eng::PlistDict> opened = eng::PlistDict::readFile(path);
        const eng::PlistDict kept = *opened;
        // Destroys the object that opened the file and leaves only the copy. Its entries are read
        // after this, so a copy that merely pointed into the original's buffer would fail here.
        opened.reset();
        // The real path is passed as the name so that the two error messages can be equal.
        const eng::PlistDict parsed = eng::PlistDict::parse(text, path);
        ASSERT_TRUE(kept.ok()) << size << ": " << kept.error();
        EXPECT_TRUE(kept.indexed()) << size;
        EXPECT_EQ(kept.entry("A").root, Value(1)) << size;
        EXPECT_EQ(kept.entry("B").error, parsed.entry("B").error) << size;
        EXPECT_NE(kept.entry("B").error.find("is not a whole number"), std::string::npos) << kept.entry("B").error;
    }
}

// The level file rewritten in place while the game reads it, as `cp`, an editor or
// `rsync --inplace` write: truncated, then written in pieces, two versions of different sizes
// in turn. Every read must be one whole version or an error naming the file: never a crash (a
// mapped file shrunk underneath faults), never entries of two versions mixed.
TEST_F(FilesFixture, ALevelFileRewrittenWhileReadIsOneVersionOrAnError) {
    // Builds a level list whose entries share one move count. Because that count differs between
    // the two versions, a map with entries from both matches neither.
    auto version = [](int entries, int moves) {
        ValueMap root;
        for (int i = 1; i <= entries; ++i)
            root["Main_Level_" + std::to_string(i)] = Value(ValueMap{{"Total_Moves", Value(moves)}, {"Box_Diff", Value(i)}});
        return root;
    };
    const ValueMap big = version(400, 7), small = version(60, 9);
    // Both texts and the deadline are prepared before the forks, so each child works from its own
    // copy and stops at the same moment.
    const std::string texts[] = {eng::writePlistXml(Value(big)), eng::writePlistXml(Value(small))};
    const std::string path = write("a/levels.plist", texts[0]);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);

    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        for (int round = 0; std::chrono::steady_clock::now() < until; ++round) {
            const std::string& text = texts[round % 2];
            // Opening with O_TRUNC empties the existing file rather than replacing it, so a reader
            // that already has it open sees it shrink. That is the situation under test; writing a
            // new file and renaming it would avoid it.
            const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
            // Writes in pieces of 4096 bytes, so a reader can also arrive while only part of a
            // version is there. If the open failed, the loop body does not run.
            for (size_t at = 0; fd >= 0 && at < text.size(); at += 4096)
                if (::write(fd, text.data() + at, std::min<size_t>(4096, text.size() - at)) < 0) break;
            if (fd >= 0) ::close(fd);
            ::usleep(3000);  // a moment whole between rewrites, so that some reads can succeed
        }
        ::_exit(0);
    }
    // The reader is a process of its own, so that a fatal signal while reading kills only that
    // child and the test can report it.
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        // Each attempt falls into one of three counts. An error that does not start with the
        // file's path is counted as mixed too, since an unnamed failure is also not allowed.
        int whole = 0, refused = 0, mixed = 0;
        while (std::chrono::steady_clock::now() < until) {
            const eng::PlistDict d = eng::PlistDict::readFile(path);
            if (!d.ok()) {
                refused += d.error().rfind(path + ":", 0) == 0 ? 1 : 0;
                mixed += d.error().rfind(path + ":", 0) == 0 ? 0 : 1;
                continue;
            }
            ValueMap got;
            bool faulty = false;
            // The pause before each entry stretches a read of the big version to at least 400
            // times 20 microseconds, or 8 ms. That is longer than the writer's 3 ms rest, so the
            // file is likely to be rewritten between opening and the last entry.
            for (const std::string& key : d.keys()) {
                ::usleep(20);  // the game reads one entry at a level start, long after opening
                eng::PlistResult e = d.entry(key);
                faulty |= !e.ok();
                got[key] = e.root;
            }
            // Equality with one complete version is required. A read with missing entries, a
            // faulty entry or values from both versions goes to the mixed count.
            if (!faulty && (got == big || got == small)) ++whole;
            else ++mixed;
        }
        std::printf("%d whole reads, %d refused by name, %d mixed\n", whole, refused, mixed);
        // _exit does not flush the standard streams, so the line has to be pushed out by hand. The
        // children end that way to keep GoogleTest's reporting and this fixture's TearDown, which
        // deletes the directory, in the parent only.
        std::fflush(stdout);
        ::_exit(mixed == 0 && whole > 0 ? 0 : 3);
    }
    // Both children are waited for before the first assertion, because a failed ASSERT leaves the
    // function and TearDown would then delete the file while they still use it.
    int status = 0;
    ::waitpid(reader, &status, 0);
    int writerStatus = 0;
    ::waitpid(writer, &writerStatus, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the reader was killed by signal " << WTERMSIG(status);
    // The child also exits with 3 when it got no whole read at all, so a run in which everything
    // was refused does not count as a pass. The line it printed shows which case it was.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a read mixed two versions of the file";
}

// A file far larger than any level file is refused by name before any of it is read: a 2 GiB
// sparse file once took 15 s and 4.5 GB to be refused as not a property list.
TEST_F(FilesFixture, AFileOverTheSizeCapIsRefusedUnread) {
    // Tries the first size over the limit and one far beyond it. The 2 is widened to 64 bits
    // before the shift, since 2147483648 does not fit a 32-bit int.
    for (const int64_t size : {eng::kMaxFileBytes + 1, int64_t{2} << 30}) {
        const std::string path = write("a/huge.plist", "");
        // Growing the file with truncate sets its length without writing data, so the test needs
        // neither the time nor, on file systems with sparse files, the disk space for 2 GiB.
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
        const auto started = std::chrono::steady_clock::now();
        const std::string want = path + ": " + std::to_string(size) + " bytes, more than the 64 MB a game file may have";
        EXPECT_EQ(eng::PlistDict::readFile(path).error(), want);
        EXPECT_EQ(eng::readPlistFile(path).error, want);
        eng::Files files;
        files.addSearchPath((dir_ / "a").string());
        // readFile has no error to return, so a file over the cap looks the same to its caller as
        // a missing one.
        EXPECT_FALSE(files.readFile("huge.plist").has_value());
        EXPECT_EQ(files.readPlist("huge.plist").error, want);
        // The limit covers the four attempts above together. It is loose enough for a slow
        // machine, yet short of what loading 2 GiB several times would be expected to take.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "read before it was refused";
    }
}

}  // namespace
