// The XML property-list readers and the reproducible writer. A one-pass reader builds the values
// of the files our tools write; whatever it does not follow, and every fault, goes to the reader
// on pugixml's DOM, which reports it as "<name>:<line>: <what>", never as an empty result.
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/files.h"
#include "engine/plist_binary.h"
#include "engine/plist_xml.h"

namespace eng {

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

bool isLayout(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Characters that may start (1) or continue (2) an element name, as a table: every byte of a
// tag's name goes through it.
constexpr std::array<uint8_t, 256> kNameChars = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        const bool more = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        t[static_cast<size_t>(c)] = static_cast<uint8_t>((start ? 1 : 0) | (more ? 2 : 0));
    }
    return t;
}();
bool isNameStart(unsigned char c) { return kNameChars[c] & 1; }
bool isNameChar(unsigned char c) { return kNameChars[c] & 2; }

// A loop, not find_first_not_of: that calls memchr for every byte, and every number is trimmed.
std::string_view trimmedLayout(std::string_view v) {
    size_t b = 0, e = v.size();
    while (b < e && isLayout(v[b])) ++b;
    while (e > b && isLayout(v[e - 1])) --e;
    return v.substr(b, e - b);
}

// The text of an <integer> or <real>: one number between layout, an optional leading '+',
// nothing else.
enum class NumberText { Ok, NotANumber, OutOfRange };
template <typename Number>
NumberText numberIn(std::string_view view, Number& v) {
    std::string_view t = trimmedLayout(view);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec == std::errc::invalid_argument || end != t.data() + t.size()) return NumberText::NotANumber;
    if (ec == std::errc::result_out_of_range) return NumberText::OutOfRange;
    return NumberText::Ok;
}

constexpr int kMaxDepth = 256;  // deeper nesting is not a property list we ship; refuse it
// Every text is kept, whitespace too (a string's " " beside a comment or CDATA is part of it);
// references are decoded here, not by pugixml, which cuts a string at "&#0;", writes
// surrogates and code points past U+10FFFF as bytes, and leaves an unknown entity or a bare '&'
// as text. As a fragment, text and elements outside the root element stay visible, and so does
// a misplaced XML declaration, for the reader to refuse.
constexpr unsigned kParseOptions = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_ws_pcdata |
                                   pugi::parse_fragment | pugi::parse_declaration;

// Whether XML allows the code point in a document (a reference to any other is a fault).
bool isXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Appends a text with its references decoded: the five named entities and character references
// to characters XML allows. False (and why) for anything else after a '&'.
bool decodeReferences(std::string_view text, std::string& out, std::string& why) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
    for (size_t i = 0; i < text.size();) {
        const size_t amp = text.find('&', i);
        out.append(text.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i));
        if (amp == std::string_view::npos) return true;
        const std::string_view rest = text.substr(amp + 1);
        const size_t semi = rest.find(';');
        const std::string_view shown = rest.substr(0, std::min<size_t>(semi == std::string_view::npos ? 12 : semi + 1, 12));
        bool named = false;
        for (const auto& [name, c] : kNamed)
            if (rest.substr(0, name.size()) == name) {
                out += c;
                i = amp + 1 + name.size();
                named = true;
                break;
            }
        if (named) continue;
        if (semi == std::string_view::npos || semi == 0) {
            why = "a bare '&' (write &amp;) before \"" + std::string(rest.substr(0, 12)) + "\"";
            return false;
        }
        if (rest[0] != '#') {
            why = "unknown entity \"&" + std::string(shown) + "\"";
            return false;
        }
        const bool hex = semi > 1 && rest[1] == 'x';
        const std::string_view digits = rest.substr(hex ? 2 : 1, semi - (hex ? 2 : 1));
        uint32_t code = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        const bool parsed = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
                            (std::isalnum(static_cast<unsigned char>(digits.front())) != 0);
        if (!parsed || !isXmlChar(code)) {
            why = "character reference \"&" + std::string(shown) + "\" is not a character XML allows";
            return false;
        }
        appendUtf8(out, code);
        i = amp + 1 + semi + 1;
    }
    return true;
}

struct XmlReader {
    std::string_view file;  // the whole file, for line numbers
    const std::string& name;
    std::string error;
    size_t base = 0;  // where the parsed text starts in `file`

    int lineAt(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        size_t end = std::min(file.size(), base + static_cast<size_t>(offset));
        return 1 + static_cast<int>(std::count(file.begin(), file.begin() + static_cast<ptrdiff_t>(end), '\n'));
    }

    bool fail(const pugi::xml_node& at, const std::string& what) {
        if (error.empty()) error = name + ":" + std::to_string(lineAt(at.offset_debug())) + ": " + what;
        return false;
    }

    // The text of an element that may hold only text: its PCDATA (references decoded) and
    // CDATA (as it is) children joined; comments and processing instructions between them drop
    // out, the text around them stays.
    bool leafText(const pugi::xml_node& n, std::string& out) {
        out.clear();
        std::string why;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata) {
                if (!decodeReferences(c.value(), out, why)) return fail(c, why + " in <" + std::string(n.name()) + ">");
            } else if (c.type() == pugi::node_cdata) {
                out += c.value();
            } else if (c.type() == pugi::node_element) {
                return fail(c, std::string("<") + c.name() + "> inside <" + n.name() + ">, which holds only text");
            }
        }
        return true;
    }

    // The same without a copy in the common case of a single text child with no reference.
    bool leafView(const pugi::xml_node& n, std::string& scratch, std::string_view& out) {
        pugi::xml_node first = n.first_child();
        if (first && !first.next_sibling() && first.type() == pugi::node_pcdata && !std::strchr(first.value(), '&')) {
            out = first.value();
            return true;
        }
        if (!leafText(n, scratch)) return false;
        out = scratch;
        return true;
    }

    static std::string_view trimmed(std::string_view v) { return trimmedLayout(v); }

    static bool isBlank(const char* s) { return trimmed(s).empty(); }

    // Text between a container's elements is only allowed as layout.
    bool checkNoText(const pugi::xml_node& c) {
        if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && (c.type() == pugi::node_cdata || !isBlank(c.value())))
            return fail(c.parent(), std::string("unexpected text \"") + std::string(trimmed(c.value()).substr(0, 40)) +
                                        "\" inside <" + c.parent().name() + ">");
        return true;
    }

    bool readValue(const pugi::xml_node& n, Value& out, int depth) {
        if (depth > kMaxDepth) return fail(n, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        const char* tag = n.name();
        if (std::strcmp(tag, "dict") == 0) return readDict(n, out, depth);
        if (std::strcmp(tag, "array") == 0) return readArray(n, out, depth);
        if (std::strcmp(tag, "string") == 0) {
            std::string text;
            if (!leafText(n, text)) return false;
            out = Value(std::move(text));
            return true;
        }
        if (std::strcmp(tag, "integer") == 0) return readInteger(n, out);
        if (std::strcmp(tag, "real") == 0) return readReal(n, out);
        if (std::strcmp(tag, "true") == 0 || std::strcmp(tag, "false") == 0) {
            std::string text;
            if (!leafText(n, text)) return false;
            if (!isBlank(text.c_str())) return fail(n, std::string("<") + tag + "> must be empty");
            out = Value(tag[0] == 't');
            return true;
        }
        if (std::strcmp(tag, "date") == 0) return readDate(n, out);
        if (std::strcmp(tag, "data") == 0) return readData(n, out);
        return fail(n, std::string("unknown element <") + tag + ">");
    }

    bool readDict(const pugi::xml_node& n, Value& out, int depth) {
        ValueMap map;
        pugi::xml_node c = n.first_child();
        while (c) {
            if (c.type() != pugi::node_element) {
                if (!checkNoText(c)) return false;
                c = c.next_sibling();
                continue;
            }
            if (std::strcmp(c.name(), "key") != 0)
                return fail(c, std::string("<") + c.name() + "> in a <dict> where a <key> was expected");
            std::string scratch;
            std::string_view keyView;
            if (!leafView(c, scratch, keyView)) return false;
            std::string key(keyView);
            pugi::xml_node v = c.next_sibling();
            while (v && v.type() != pugi::node_element) {
                if (!checkNoText(v)) return false;
                v = v.next_sibling();
            }
            if (!v) return fail(c, "key \"" + key + "\" has no value");
            if (std::strcmp(v.name(), "key") == 0) return fail(v, "key \"" + key + "\" has no value");
            Value value;
            if (!readValue(v, value, depth + 1)) return false;
            // Keys written by our tools come sorted, so the hint makes the insert constant-time.
            size_t before = map.size();
            auto it = map.emplace_hint(map.end(), std::move(key), std::move(value));
            if (map.size() == before) return fail(c, "duplicate key \"" + it->first + "\"");
            c = v.next_sibling();
        }
        out = Value(std::move(map));
        return true;
    }

    bool readArray(const pugi::xml_node& n, Value& out, int depth) {
        ValueVector vec;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) {
                if (!checkNoText(c)) return false;
                continue;
            }
            vec.emplace_back();
            if (!readValue(c, vec.back(), depth + 1)) return false;
        }
        out = Value(std::move(vec));
        return true;
    }

    template <typename Number>
    bool readNumber(const pugi::xml_node& n, Value& out, const char* tag, const char* kind) {
        std::string scratch;
        std::string_view view;
        if (!leafView(n, scratch, view)) return false;
        auto text = [&] { return std::string(view.substr(0, 60)); };  // for messages only
        Number v = 0;
        switch (numberIn(view, v)) {
            case NumberText::Ok: out = Value(v); return true;
            case NumberText::NotANumber: return fail(n, std::string(tag) + " \"" + text() + "\" is not " + kind);
            case NumberText::OutOfRange: return fail(n, std::string(tag) + " \"" + text() + "\" is out of range");
        }
        return false;
    }
    bool readInteger(const pugi::xml_node& n, Value& out) { return readNumber<int64_t>(n, out, "<integer>", "a whole number"); }
    bool readReal(const pugi::xml_node& n, Value& out) { return readNumber<double>(n, out, "<real>", "a number"); }

    // Dates stay text in ISO 8601 form ("2024-05-01T12:00:00Z"); the game never computes with them.
    bool readDate(const pugi::xml_node& n, Value& out) {
        std::string raw;
        if (!leafText(n, raw)) return false;
        std::string text(trimmed(raw.c_str()));
        auto digits = [&](size_t from, size_t count) {
            for (size_t i = from; i < from + count; ++i)
                if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
            return true;
        };
        bool ok = text.size() == 20 && digits(0, 4) && text[4] == '-' && digits(5, 2) && text[7] == '-' &&
                  digits(8, 2) && text[10] == 'T' && digits(11, 2) && text[13] == ':' && digits(14, 2) &&
                  text[16] == ':' && digits(17, 2) && text[19] == 'Z';
        if (!ok) return fail(n, "<date> \"" + text + "\" is not of the form YYYY-MM-DDTHH:MM:SSZ");
        out = Value(std::move(text));
        return true;
    }

    // Data is base64 text; the value holds the decoded bytes.
    bool readData(const pugi::xml_node& n, Value& out) {
        std::string text, bytes;
        if (!leafText(n, text)) return false;
        uint32_t acc = 0;
        int bits = 0, pad = 0;
        for (char ch : text) {
            int v;
            if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
            else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
            else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
            else if (ch == '+') v = 62;
            else if (ch == '/') v = 63;
            else if (ch == '=') { ++pad; continue; }
            else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
            else return fail(n, std::string("<data> holds '") + ch + "', which is not base64");
            if (pad) return fail(n, "<data> has base64 text after its padding");
            acc = (acc << 6) | static_cast<uint32_t>(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                bytes.push_back(static_cast<char>((acc >> bits) & 0xFF));
            }
        }
        if (bits >= 6 || pad > 2) return fail(n, "<data> base64 text has a wrong length");
        out = Value(std::move(bytes));
        return true;
    }
};

// The start tags our tools write, "name>" or "name/>", known from their first letter and one
// 8-byte compare (a loop over the name's letters mispredicts its exit at every tag). For
// "name>", the end tag after "</" is the same bytes, so `word` and `mask` match it too. Both
// readers below take their tags this way first.
enum class TagKind : uint8_t { Other, Plist, Dict, Array, Key, String, Integer, Real, True, False };

uint64_t load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
constexpr uint64_t maskOf(size_t bytes) { return bytes >= 8 ? ~0ull : (1ull << (8 * bytes)) - 1; }
constexpr uint64_t pattern(std::string_view s) {
    uint64_t w = 0;
    for (size_t i = 0; i < s.size() && i < 8; ++i) w |= static_cast<uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    return w;
}

struct QuickTag {
    uint64_t word, mask;
    uint8_t size;    // of "name>" or "name/>"
    uint8_t length;  // of the name
    bool empty;      // "name/>"
    TagKind kind;
};
constexpr QuickTag quick(std::string_view tag, TagKind kind) {
    const bool empty = tag[tag.size() - 2] == '/';
    return {pattern(tag), maskOf(tag.size()), static_cast<uint8_t>(tag.size()),
            static_cast<uint8_t>(tag.size() - (empty ? 2 : 1)), empty, kind};
}
constexpr QuickTag kQuickKey = quick("key>", TagKind::Key), kQuickInteger = quick("integer>", TagKind::Integer),
                   kQuickDict = quick("dict>", TagKind::Dict), kQuickDictEmpty = quick("dict/>", TagKind::Dict),
                   kQuickTrue = quick("true/>", TagKind::True), kQuickFalse = quick("false/>", TagKind::False),
                   kQuickReal = quick("real>", TagKind::Real), kQuickString = quick("string>", TagKind::String),
                   kQuickArray = quick("array>", TagKind::Array), kQuickArrayEmpty = quick("array/>", TagKind::Array);
// The end tags, "name>" after "</", by kind.
constexpr QuickTag kQuickEnd[] = {
    {1, 0, 0, 0, false, TagKind::Other},   quick("plist>", TagKind::Plist), kQuickDict,  // Other: never matches
    kQuickArray,                           kQuickKey,                       kQuickString,
    kQuickInteger,                         kQuickReal,                      quick("true>", TagKind::True),
    quick("false>", TagKind::False)};

// At `p`, past the '<', with 8 bytes to read: the tag when it is one of those, else null. Kept
// inline: a call per tag is a tenth of the quick pass.
[[gnu::always_inline]] inline const QuickTag* quickTag(const char* p) {
    const uint64_t w = load8(p);
    auto is = [w](const QuickTag& q) { return (w & q.mask) == q.word ? &q : nullptr; };
    switch (*p) {
        case 'k': return is(kQuickKey);
        case 'i': return is(kQuickInteger);
        case 'd': if (const QuickTag* q = is(kQuickDict)) return q; return is(kQuickDictEmpty);
        case 't': return is(kQuickTrue);
        case 'f': return is(kQuickFalse);
        case 'r': return is(kQuickReal);
        case 's': return is(kQuickString);
        case 'a': if (const QuickTag* q = is(kQuickArray)) return q; return is(kQuickArrayEmpty);
        default: return nullptr;
    }
}

// A place in the text being read, and the steps over markup that both fast paths take alike:
// the prologue (a BOM, the declaration, a DOCTYPE without an internal subset), comments and
// processing instructions, a start tag's attributes, an end tag by name, and the scan to the
// next byte that ends a run of text. Each step moves `p_` past what it read and answers false
// on anything it does not follow exactly; the reader then gives up and the DOM reader takes over.
class Cursor {
protected:
    explicit Cursor(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    const char* begin_;
    const char* p_;
    const char* end_;

    // The DOM reader names a NUL byte; neither fast path reads past one.
    bool holdsNul() const { return std::memchr(begin_, 0, static_cast<size_t>(end_ - begin_)) != nullptr; }
    bool startsWith(std::string_view s) const {
        return static_cast<size_t>(end_ - p_) >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0;
    }
    const char* find(char c) const { return static_cast<const char*>(std::memchr(p_, c, static_cast<size_t>(end_ - p_))); }
    void skipLayout() {
        while (p_ < end_ && isLayout(*p_)) ++p_;
    }
    bool skipPast(std::string_view terminator) {
        const size_t at = std::string_view(p_, static_cast<size_t>(end_ - p_)).find(terminator);
        if (at == std::string_view::npos) return false;
        p_ += at + terminator.size();
        return true;
    }
    bool name(std::string_view& out) {
        const char* from = p_;
        if (p_ == end_ || !isNameStart(static_cast<unsigned char>(*p_))) return false;
        while (p_ < end_ && isNameChar(static_cast<unsigned char>(*p_))) ++p_;
        out = std::string_view(from, static_cast<size_t>(p_ - from));
        return true;
    }

    // Up to the root element: a BOM, an XML declaration, then layout, comments, processing
    // instructions and a DOCTYPE.
    bool prologue() {
        if (startsWith("\xEF\xBB\xBF")) p_ += 3;
        if (startsWith("<?xml") && end_ - p_ > 5 && (isLayout(p_[5]) || p_[5] == '?') && !declaration()) return false;
        if (!skipMisc()) return false;
        return !startsWith("<!DOCTYPE") || (doctype() && skipMisc());
    }
    // Layout, comments and processing instructions, which the DOM reader skips too.
    bool skipMisc() {
        for (;;) {
            skipLayout();
            if (startsWith("<!--")) {
                p_ += 4;
                if (!skipPast("-->")) return false;
            } else if (startsWith("<?")) {
                if (!processingInstruction()) return false;
            } else {
                return true;
            }
        }
    }
    // At "<?": a processing instruction. A second XML declaration is a fault the DOM reader names.
    bool processingInstruction() {
        p_ += 2;
        std::string_view target;
        if (!name(target)) return false;
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
            return false;
        return skipPast("?>");
    }
    // At "<?xml": a declaration of the plain form the DOM reader takes too: attributes after
    // layout, with ASCII names and values without '&'.
    bool declaration() {
        p_ += 5;
        for (;;) {
            const char* before = p_;
            skipLayout();
            if (end_ - p_ >= 2 && p_[0] == '?' && p_[1] == '>') {
                p_ += 2;
                return true;
            }
            if (p_ == before || !attribute(true)) return false;
        }
    }
    // At "<!DOCTYPE": one without an internal subset.
    bool doctype() {
        const char* p = p_ + 9;
        while (p < end_ && *p != '>') {
            if (*p == '"' || *p == '\'') {
                const char* close = static_cast<const char*>(std::memchr(p + 1, *p, static_cast<size_t>(end_ - p - 1)));
                if (!close) return false;
                p = close + 1;
            } else if (*p == '[' || *p == '<') {
                return false;
            } else {
                ++p;
            }
        }
        if (p == end_) return false;
        p_ = p + 1;
        return true;
    }
    // After a start tag's name: its attributes (name="value" or name='value' after layout, the
    // value unused) and its end; `empty` for "<name/>".
    bool attributesAndEnd(bool& empty) {
        for (;;) {
            const char* before = p_;
            skipLayout();
            if (p_ == end_) return false;
            if (*p_ == '>') {
                ++p_;
                empty = false;
                return true;
            }
            if (*p_ == '/') {
                if (end_ - p_ < 2 || p_[1] != '>') return false;
                p_ += 2;
                empty = true;
                return true;
            }
            if (p_ == before || !attribute(false)) return false;
        }
    }
    // name="value" or name='value', layout around the '='; the value is not used. It holds no
    // '<'. In a declaration the names are ASCII and the value holds no '&', nor a "?>", where the
    // DOM reader ends the declaration whatever the quotes.
    bool attribute(bool inDeclaration) {
        std::string_view key;
        if (!name(key)) return false;
        if (inDeclaration && std::any_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return false;
        skipLayout();
        if (p_ == end_ || *p_ != '=') return false;
        ++p_;
        skipLayout();
        if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) return false;
        const char quote = *p_++;
        const char* close = find(quote);
        const size_t length = close ? static_cast<size_t>(close - p_) : 0;
        if (!close || std::memchr(p_, '<', length)) return false;
        if (inDeclaration && (std::memchr(p_, '&', length) || std::string_view(p_, length).find("?>") != std::string_view::npos))
            return false;
        p_ = close + 1;
        return true;
    }
    // After "</": the name `want`, layout, '>'. Out of line: the 8-byte compare of the quick end
    // tag takes nearly every end tag, and this one inlined into the text path slows it.
    [[gnu::noinline]] bool endTagNamed(std::string_view want) {
        std::string_view got;
        if (!name(got) || got != want) return false;
        skipLayout();
        if (p_ == end_ || *p_ != '>') return false;
        ++p_;
        return true;
    }

    // The first of the bytes `Stops` from `p`, or the end. Eight bytes at a time: a run of text
    // between two tags is mostly a few tabs, a number or a short key, and a byte loop's exit is
    // hard to predict. The lowest marked byte of each test is exact, so is the lowest of them
    // all; it is the first in memory only on a little-endian processor (x86-64 and the phones'
    // ARM64 both are).
    static_assert(std::endian::native == std::endian::little);
    template <char... Stops>
    const char* scanTo(const char* p) const {
        auto marked = [](uint64_t x) { return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull; };
        auto every = [](char c) { return 0x0101010101010101ull * static_cast<unsigned char>(c); };
        while (end_ - p >= 8) {
            const uint64_t w = load8(p);
            const uint64_t m = (marked(w ^ every(Stops)) | ...);
            if (m) return p + (std::countr_zero(m) >> 3);
            p += 8;
        }
        while (p < end_ && ((*p != Stops) && ...)) ++p;
        return p;
    }
};


// The one-pass reader (readPlistXmlDirect): values straight from the text, no tree in between.
// It takes only what it follows exactly, so that whatever it accepts the DOM reader reads alike:
// text without carriage returns (the DOM reader folds them) or entities other than the five named
// ones, no markup inside an element, no <date> or <data>, nesting within the depth limit. Any
// other form and any fault return false, and the DOM reader then reads the text and names what
// is wrong.
class DirectReader : private Cursor {
public:
    explicit DirectReader(std::string_view text) : Cursor(text) {}

    bool document(Value& out) {
        if (holdsNul() || !prologue()) return false;
        Tag plist;
        if (!startTag(plist) || plist.kind != Kind::Plist || plist.empty) return false;
        skipLayout();
        if (!value(out, 0)) return false;
        skipLayout();
        if (!endTag(Kind::Plist) || !skipMisc()) return false;
        return p_ == end_;
    }

    // One value element and nothing else (an entry of a dictionary list).
    bool element(Value& out, int depth) {
        return !holdsNul() && value(out, depth) && p_ == end_;
    }

private:
    using Kind = TagKind;
    struct Tag {
        Kind kind = Kind::Other;
        bool empty = false;  // "<name/>"
    };
    std::string scratch_;  // a text with entities, decoded

    static constexpr std::string_view kNames[] = {"", "plist", "dict", "array", "key", "string", "integer", "real", "true", "false"};

    static Kind kindOf(const char* name, size_t size) {
        switch (size) {
            case 3: return std::memcmp(name, "key", 3) == 0 ? Kind::Key : Kind::Other;
            case 4:
                if (std::memcmp(name, "dict", 4) == 0) return Kind::Dict;
                if (std::memcmp(name, "real", 4) == 0) return Kind::Real;
                if (std::memcmp(name, "true", 4) == 0) return Kind::True;
                return Kind::Other;
            case 5:
                if (std::memcmp(name, "array", 5) == 0) return Kind::Array;
                if (std::memcmp(name, "false", 5) == 0) return Kind::False;
                if (std::memcmp(name, "plist", 5) == 0) return Kind::Plist;
                return Kind::Other;
            case 6: return std::memcmp(name, "string", 6) == 0 ? Kind::String : Kind::Other;
            case 7: return std::memcmp(name, "integer", 7) == 0 ? Kind::Integer : Kind::Other;
            default: return Kind::Other;
        }
    }
    // At "<": a start tag of a known element, its attributes skipped. False for anything else.
    bool startTag(Tag& tag) {
        if (end_ - p_ < 3 || *p_ != '<') return false;
        if (end_ - p_ >= 9) {
            if (const QuickTag* q = quickTag(p_ + 1)) {
                p_ += 1 + q->size;
                tag.kind = q->kind;
                tag.empty = q->empty;
                return true;
            }
        }
        ++p_;
        std::string_view name;
        if (!this->name(name)) return false;
        tag.kind = kindOf(name.data(), name.size());
        if (tag.kind == Kind::Other) return false;
        if (p_ < end_ && *p_ == '>') {  // no attributes, the common case
            ++p_;
            tag.empty = false;
            return true;
        }
        return attributesAndEnd(tag.empty);
    }
    // At "</": the end tag of `kind`.
    bool endTag(Kind kind) {
        const std::string_view name = kNames[static_cast<size_t>(kind)];
        if (static_cast<size_t>(end_ - p_) < name.size() + 3 || p_[0] != '<' || p_[1] != '/') return false;
        const QuickTag& q = kQuickEnd[static_cast<size_t>(kind)];
        if (end_ - p_ >= 10 && (load8(p_ + 2) & q.mask) == q.word) {  // "</name>"
            p_ += 2 + q.size;
            return true;
        }
        p_ += 2;
        return endTagNamed(name);
    }
    // After a start tag that has content: its text up to its end tag, which is passed. A text
    // is mostly a number or a short key. The five named entities
    // are decoded (into scratch_) as the DOM reader decodes them; any other '&' and a carriage
    // return (which the DOM reader folds) are left to it.
    bool text(Kind kind, std::string_view& out) {
        const char* from = p_;
        p_ = scanTo<'<', '&', '\r'>(p_);
        if (p_ < end_ && *p_ == '&') {
            scratch_.assign(from, p_);
            while (p_ < end_ && *p_ != '<') {
                if (*p_ == '\r') return false;
                if (*p_ != '&') {
                    scratch_ += *p_++;
                    continue;
                }
                static constexpr std::pair<std::string_view, char> kEntities[] = {
                    {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
                bool known = false;
                for (const auto& [entity, c] : kEntities)
                    if (startsWith(entity)) {
                        scratch_ += c;
                        p_ += entity.size();
                        known = true;
                        break;
                    }
                if (!known) return false;
            }
            if (p_ == end_) return false;
            out = scratch_;
            return endTag(kind);
        }
        if (p_ == end_ || *p_ != '<') return false;
        out = std::string_view(from, static_cast<size_t>(p_ - from));
        return endTag(kind);
    }
    bool leaf(const Tag& tag, std::string_view& out) {
        if (tag.empty) {
            out = {};
            return true;
        }
        return text(tag.kind, out);
    }

    bool value(Value& out, int depth) {
        if (depth > kMaxDepth) return false;
        Tag tag;
        if (!startTag(tag)) return false;
        std::string_view t;
        switch (tag.kind) {
            case Kind::Dict: {
                out = Value(ValueMap());
                return tag.empty || dict(*out.mapOrNull(), depth);
            }
            case Kind::Array: {
                ValueVector vec;
                if (!tag.empty && !array(vec, depth)) return false;
                out = Value(std::move(vec));
                return true;
            }
            case Kind::String:
                if (!leaf(tag, t)) return false;
                out = Value(std::string(t));
                return true;
            case Kind::Integer: {
                int64_t v = 0;
                if (!leaf(tag, t) || numberIn(t, v) != NumberText::Ok) return false;
                out = Value(v);
                return true;
            }
            case Kind::Real: {
                double v = 0;
                if (!leaf(tag, t) || numberIn(t, v) != NumberText::Ok) return false;
                out = Value(v);
                return true;
            }
            case Kind::True:
            case Kind::False:
                if (!leaf(tag, t) || !trimmedLayout(t).empty()) return false;
                out = Value(tag.kind == Kind::True);
                return true;
            default:
                return false;
        }
    }

    bool dict(ValueMap& map, int depth) {
        for (;;) {
            skipLayout();
            if (end_ - p_ >= 2 && p_[0] == '<' && p_[1] == '/') return endTag(Kind::Dict);
            Tag key;
            std::string_view name;
            if (startsWith("<key>")) {  // as our tools write every key
                p_ += 5;
                key.kind = Kind::Key;
            } else if (!startTag(key) || key.kind != Kind::Key) {
                return false;
            }
            if (!leaf(key, name)) return false;
            skipLayout();
            if (end_ - p_ < 2 || p_[1] == '/') return false;  // a key without a value
            // Keys written by our tools come sorted, so the hint makes the insert constant-time;
            // the value is read in place.
            const size_t before = map.size();
            auto it = map.emplace_hint(map.end(), std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple());
            if (map.size() == before) return false;  // a duplicate key
            if (!value(it->second, depth + 1)) return false;
        }
    }

    bool array(ValueVector& vec, int depth) {
        for (;;) {
            skipLayout();
            if (end_ - p_ >= 2 && p_[0] == '<' && p_[1] == '/') return endTag(Kind::Array);
            vec.emplace_back();
            if (!value(vec.back(), depth + 1)) return false;
        }
    }
};

std::string describeXmlError(std::string_view bytes, const pugi::xml_parse_result& r) {
    // A whole property list ends with its closing tag; without it the file was cut short.
    size_t last = bytes.find_last_not_of(" \t\r\n");
    bool closed = last != std::string::npos && last + 1 >= 8 && bytes.compare(last + 1 - 8, 8, "</plist>") == 0;
    bool opened = bytes.find("<plist") != std::string::npos;
    if (opened && !closed && r.status != pugi::status_out_of_memory && r.status != pugi::status_no_document_element)
        return std::string("file ends before its elements are closed (truncated?): ") + r.description();
    return std::string("not well-formed XML: ") + r.description();
}

}  // namespace

std::optional<Value> readPlistXmlDirect(std::string_view text) {
    Value root;
    if (!DirectReader(text).document(root)) return std::nullopt;
    return root;
}

std::optional<Value> readPlistXmlValueDirect(std::string_view text, int depth) {
    Value value;
    if (!DirectReader(text).element(value, depth)) return std::nullopt;
    return value;
}

PlistResult parsePlist(const std::string& bytes, const std::string& name) {
    if (bytes.compare(0, 6, "bplist") == 0) return parseBinaryPlist(bytes, name);
    if (bytes.find_first_not_of(" \t\r\n") == std::string::npos) return {Value(), name + ": empty file"};
    if (std::optional<Value> root = readPlistXmlDirect(bytes)) return {std::move(*root), {}};
    return readPlistXmlDom(bytes, name);
}

PlistResult readPlistXmlDom(const std::string& bytes, const std::string& name) {
    // pugixml would stop at a NUL and take the text before it for the whole file.
    if (const size_t nul = bytes.find('\0'); nul != std::string::npos) {
        const int line = 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(nul), '\n'));
        return {Value(), name + ":" + std::to_string(line) + ": not well-formed XML: a NUL byte, which XML does not allow"};
    }
    pugi::xml_document doc;
    pugi::xml_parse_result r =
        doc.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_utf8);
    XmlReader reader{bytes, name, {}};
    if (!r) return {Value(), name + ":" + std::to_string(reader.lineAt(r.offset)) + ": " + describeXmlError(bytes, r)};

    // One root element, with nothing but layout, comments and processing instructions around
    // it, and the declaration only at the very start.
    pugi::xml_node plist;
    const ptrdiff_t declarationAt = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 5 : 2;  // past "<?"
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        const char* where = plist ? "after </plist>" : "before the root element";
        if (c.type() == pugi::node_element) {
            if (plist) {
                reader.fail(c, std::string("not well-formed XML: a second root element <") + c.name() + "> after </" +
                                   plist.name() + ">");
                return {Value(), reader.error};
            }
            plist = c;
        } else if (c.type() == pugi::node_cdata || (c.type() == pugi::node_pcdata && !XmlReader::isBlank(c.value()))) {
            // Named at its first letter, not at the line break before it.
            const std::string_view text = c.value();
            const ptrdiff_t lead = c.type() == pugi::node_pcdata ? static_cast<ptrdiff_t>(text.find_first_not_of(" \t\r\n")) : 0;
            return {Value(), name + ":" + std::to_string(reader.lineAt(c.offset_debug() + lead)) + ": not well-formed XML: text \"" +
                                 std::string(XmlReader::trimmed(text).substr(0, 40)) + "\" " + where};
        } else if (c.type() == pugi::node_declaration && (c != doc.first_child() || c.offset_debug() != declarationAt)) {
            reader.fail(c, std::string("not well-formed XML: an XML declaration ") + where + ", not at the start of the file");
            return {Value(), reader.error};
        }
    }
    if (!plist) return {Value(), name + ":" + std::to_string(reader.lineAt(static_cast<ptrdiff_t>(bytes.size()))) +
                                     ": not well-formed XML: no root element"};
    if (std::strcmp(plist.name(), "plist") != 0) {
        reader.fail(plist, std::string("root element is <") + plist.name() + ">, not <plist>");
        return {Value(), reader.error};
    }
    pugi::xml_node top;
    for (pugi::xml_node c = plist.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) {
            if (!reader.checkNoText(c)) return {Value(), reader.error};
            continue;
        }
        if (top) {
            reader.fail(c, "<plist> holds more than one value");
            return {Value(), reader.error};
        }
        top = c;
    }
    if (!top) {
        reader.fail(plist, "<plist> holds no value");
        return {Value(), reader.error};
    }
    Value root;
    if (!reader.readValue(top, root, 0)) return {Value(), reader.error};
    return {std::move(root), {}};
}

namespace {

// The quick pass over an XML property list whose root is a dictionary: it follows every element
// to its end tag without building anything and notes the byte range of each entry's value. It
// gives up on anything it does not follow exactly (escaped keys, an internal DTD subset, stray
// text, a misplaced declaration, any fault); the caller then parses the file whole, which also
// names the fault when there is one.
class DictScanner : private Cursor {
public:
    using Spans = PlistDict::Spans;

    // The byte after the text's last one must be readable and NUL (a std::string's).
    explicit DictScanner(std::string_view text) : Cursor(text) {}

    bool run(Spans& out) {
        if (holdsNul() || !prologue()) return false;
        if (!openTag("plist") || !skipMisc() || !openTag("dict")) return false;
        for (;;) {
            if (!skipMisc()) return false;
            if (startsWith("</")) break;
            if (!openTag("key")) return false;
            const char* text = p_;
            const char* lt = find('<');
            if (!lt) return false;
            std::string_view key(text, static_cast<size_t>(lt - text));
            if (key.find_first_of("&\r") != std::string_view::npos) return false;  // the full reader decodes these
            p_ = lt;
            if (!closeTag("key") || !skipMisc()) return false;
            if (end_ - p_ < 2 || *p_ != '<' || !isNameStart(static_cast<unsigned char>(p_[1]))) return false;
            const size_t from = static_cast<size_t>(p_ - begin_);
            if (!element()) return false;
            if (!out.emplace(std::string(key), PlistDict::Span{from, static_cast<size_t>(p_ - begin_)}).second)
                return false;  // a duplicate key: the full reader names it
        }
        if (!closeTag("dict") || !skipMisc() || !closeTag("plist") || !skipMisc()) return false;
        return p_ == end_;
    }

private:
    struct Open;
    std::vector<Open> open_;

    // A start tag of `want` that has content (not "<want/>").
    bool openTag(std::string_view want) {
        if (!startsWith("<")) return false;
        ++p_;
        std::string_view got;
        bool empty = false;
        return name(got) && got == want && attributesAndEnd(empty) && !empty;
    }
    bool closeTag(std::string_view want) {
        if (!startsWith("</")) return false;
        p_ += 2;
        return endTagNamed(want);
    }
    // An open element: its name and, for a name of up to 7 bytes, its end tag's "name>" as an
    // 8-byte pattern under a mask (mask 0: compared byte by byte).
    struct Open {
        std::string_view name;
        uint64_t word = 0, mask = 0;
    };
    // At the "<" of a start tag: moves past the element's end tag. Every tag of the file passes
    // through here, so the common shapes ("<name>", "</name>", "<name/>", short text) run on a local
    // pointer and stop at the string's closing NUL (the file holds none, checked first) instead of
    // checking bounds.
    bool element() {
        const char* p = p_;
        open_.clear();
        for (;;) {
            const char next = p[1];
            if (next == '/') {
                if (open_.empty()) return false;
                const Open& top = open_.back();
                p += 2;
                if (top.mask && end_ - p >= 8 && (load8(p) & top.mask) == top.word) {
                    p += top.name.size() + 1;  // "name>"
                } else {
                    for (char c : top.name)
                        if (*p++ != c) return false;
                    if (isNameChar(static_cast<unsigned char>(*p))) return false;  // a longer name
                    while (isLayout(*p)) ++p;
                    if (*p != '>') return false;
                    ++p;
                }
                open_.pop_back();
            } else if (next == '!' || next == '?') {
                p_ = p;
                if (!markup()) return false;
                p = p_;
            } else {
                const char* from = ++p;
                const QuickTag* q = end_ - p >= 8 ? quickTag(p) : nullptr;
                if (q && q->empty) {
                    p += q->size;
                } else if (q) {
                    p += q->size;
                    // Most elements hold a short text and end straight after it: such a leaf is
                    // passed without a place on the stack.
                    const char* t = scanTo<'<'>(p);
                    if (*t != '<') return false;
                    if (t[1] == '/' && end_ - t >= 10 && (load8(t + 2) & q->mask) == q->word) {
                        p = t + 2 + q->size;
                    } else {
                        open_.push_back(Open{std::string_view(from, q->length), q->word, q->mask});
                        p = t;
                        continue;  // at the '<' after the text
                    }
                } else {
                    if (!isNameStart(static_cast<unsigned char>(*p))) return false;
                    while (isNameChar(static_cast<unsigned char>(*++p))) {
                    }
                    const size_t length = static_cast<size_t>(p - from);
                    bool empty = false;
                    if (*p == '>') {
                        ++p;
                    } else if (*p == '/' && p[1] == '>') {
                        p += 2;
                        empty = true;
                    } else {
                        p_ = p;
                        if (!attributesAndEnd(empty)) return false;
                        p = p_;
                    }
                    if (!empty) {
                        Open o{std::string_view(from, length)};
                        if (length <= 7 && end_ - from >= 8) {
                            o.mask = maskOf(length + 1);
                            o.word = (load8(from) & maskOf(length)) | static_cast<uint64_t>('>') << (8 * length);
                        }
                        open_.push_back(o);
                    }
                }
            }
            if (open_.empty()) {
                p_ = p;
                return true;
            }
            p = scanTo<'<'>(p);
            if (*p != '<') return false;
        }
    }
    // A comment, character data or a processing instruction inside an entry.
    bool markup() {
        if (startsWith("<!--")) {
            p_ += 4;
            return skipPast("-->");
        }
        if (startsWith("<![CDATA[")) {
            p_ += 9;
            return skipPast("]]>");
        }
        if (startsWith("<?")) return processingInstruction();
        return false;
    }
};

}  // namespace

PlistDict PlistDict::parse(std::string bytes, std::string name) {
    PlistDict d;
    d.name_ = std::move(name);
    d.bytes_ = std::move(bytes);
    return open(std::move(d));
}

PlistDict PlistDict::open(PlistDict d) {
    if (DictScanner(d.text()).run(d.spans_)) {
        d.indexed_ = true;
        return d;
    }
    d.spans_.clear();
    PlistResult whole = parsePlist(d.bytes_, d.name_);
    d.bytes_ = {};
    if (!whole.ok())
        d.error_ = std::move(whole.error);
    else if (ValueMap* map = whole.root.mapOrNull())
        d.whole_ = std::move(*map);
    else
        d.error_ = d.name_ + ": the root of the property list is not a dict";
    return d;
}

bool PlistDict::contains(std::string_view key) const {
    return indexed_ ? spans_.find(key) != spans_.end() : whole_.find(std::string(key)) != whole_.end();
}

std::vector<std::string> PlistDict::keys() const {
    std::vector<std::string> out;
    if (indexed_)
        for (const auto& [key, span] : spans_) out.push_back(key);
    else
        for (const auto& [key, value] : whole_) out.push_back(key);
    return out;
}

PlistResult PlistDict::entry(std::string_view key) const {
    if (!ok()) return {Value(), error_};
    if (!contains(key)) return {Value(), name_ + ": no entry \"" + std::string(key) + "\""};
    if (!indexed_) return {whole_.find(std::string(key))->second, {}};
    const Span span = spans_.find(key)->second;
    const std::string_view text(this->text().data() + span.begin, span.end - span.begin);
    // The entry sits one level below the root dictionary, as in a whole read.
    if (std::optional<Value> value = readPlistXmlValueDirect(text, 1)) return {std::move(*value), {}};
    // It gave up: the DOM reader reads the entry and names its fault.
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    XmlReader reader{this->text(), name_, {}, span.begin};
    if (!r) return {Value(), name_ + ":" + std::to_string(reader.lineAt(r.offset)) + ": " + describeXmlError(text, r)};
    Value value;
    if (!reader.readValue(doc.document_element(), value, 1)) return {Value(), reader.error};
    return {std::move(value), {}};
}

namespace {

void escapeInto(std::string& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
}

void writeValue(std::string& out, const Value& v, int depth) {
    auto indent = [&](int d) { out.append(static_cast<size_t>(d), '\t'); };
    switch (v.getType()) {
        case Value::Type::Null:  // a property list has no null: the nearest is an empty string
            out += "<string></string>\n";
            break;
        case Value::Type::Bool:
            out += v.asBool() ? "<true/>\n" : "<false/>\n";
            break;
        case Value::Type::Integer:
            out += "<integer>" + std::to_string(v.asInt64()) + "</integer>\n";
            break;
        case Value::Type::Real: {
            // Shortest form that reads back as the same double: stable and exact.
            char buf[64];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.asDouble());
            out += "<real>";
            out.append(buf, ec == std::errc() ? end : buf);
            out += "</real>\n";
            break;
        }
        case Value::Type::String:
            out += "<string>";
            escapeInto(out, v.asString());
            out += "</string>\n";
            break;
        case Value::Type::Vector: {
            const ValueVector& vec = v.asValueVector();
            if (vec.empty()) {
                out += "<array/>\n";
                break;
            }
            out += "<array>\n";
            for (const Value& e : vec) {
                indent(depth + 1);
                writeValue(out, e, depth + 1);
            }
            indent(depth);
            out += "</array>\n";
            break;
        }
        case Value::Type::Map: {
            const ValueMap& map = v.asValueMap();
            if (map.empty()) {
                out += "<dict/>\n";
                break;
            }
            out += "<dict>\n";
            for (const auto& [key, e] : map) {  // std::map: keys in byte order
                indent(depth + 1);
                out += "<key>";
                escapeInto(out, key);
                out += "</key>\n";
                indent(depth + 1);
                writeValue(out, e, depth + 1);
            }
            indent(depth);
            out += "</dict>\n";
            break;
        }
    }
}

}  // namespace

std::string writePlistXml(const Value& root) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    writeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

}  // namespace eng
