// The binary property-list reader ("bplist00"): a trailer locating an offset table, objects
// addressed by index. Every offset, count and reference is checked against the file, and a
// reference back into an object being read (a cycle) is refused.
#include "engine/plist_binary.h"

#include "engine/plist_xml.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace eng {

namespace {

// Both array elements and dict keys or values count as one level, and the root is level 0, so
// level 256 is still read and level 257 is refused. The XML readers use the same limit, and it
// bounds the recursion below.
constexpr int kMaxDepth = 256;

// Call readTrailer first: it sets the sizes, counts and table position that the other methods rely
// on. readObject then turns an index into an offset, switches on the marker byte there and
// recurses through readArray and readDict. A false return stops the whole read, and the
// half-filled output is dropped.
struct BinaryReader {
    BinaryReader(const std::string& b, const std::string& n) : bytes(b), name(n) {}
    // These are references, not copies, so the caller's strings must outlive the reader.
    const std::string& bytes;
    const std::string& name;
    std::string error;
    unsigned offsetSize = 0, refSize = 0;
    uint64_t objectCount = 0, tableOffset = 0;
    std::vector<char> visiting;  // per object: on the current path (cycle check)

    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(bytes.data()); }

    bool fail(uint64_t offset, const std::string& what) {
        // The first fault wins, so a later failure cannot replace the message. It returns false so
        // that checks can end in "return fail(...)".
        if (error.empty()) {
            char at[32];
            std::snprintf(at, sizeof at, "offset 0x%llx", static_cast<unsigned long long>(offset));
            error = name + ": binary property list, " + at + ": " + what;
        }
        return false;
    }

    // Big-endian unsigned integer of `size` bytes at `offset`, bounds-checked.
    bool uintAt(uint64_t offset, unsigned size, uint64_t& out) {
        // The offset is compared with the size before the subtraction, so neither the unsigned
        // subtraction nor a sum of offset and size can wrap.
        if (size == 0 || size > 8 || offset > bytes.size() || bytes.size() - offset < size)
            return fail(offset, "reads past the end of the file");
        out = 0;
        for (unsigned i = 0; i < size; ++i) out = (out << 8) | data()[offset + i];
        return true;
    }

    bool readTrailer() {
        if (bytes.size() < 8 + 32) return fail(0, "too short to hold a trailer (truncated?)");
        if (bytes.compare(0, 8, "bplist00") != 0) return fail(0, "unsupported version \"" + bytes.substr(0, 8) + "\"");
        // The trailer is the last 32 bytes: two one-byte sizes at t + 6 and t + 7, then three
        // 8-byte numbers.
        uint64_t t = bytes.size() - 32;
        offsetSize = data()[t + 6];
        refSize = data()[t + 7];
        uint64_t top = 0;
        if (!uintAt(t + 8, 8, objectCount) || !uintAt(t + 16, 8, top) || !uintAt(t + 24, 8, tableOffset)) return false;
        // This has to come before the table check, which divides by offsetSize.
        if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8)
            return fail(t, "bad integer sizes in the trailer (truncated?)");
        if (objectCount == 0 || top >= objectCount) return fail(t, "top object outside the object table");
        // Dividing the room by the entry size avoids an overflowing product. With t = 68,
        // tableOffset = 60 and one-byte offsets there is room for 8 entries, so an objectCount of
        // 9 is refused.
        if (tableOffset < 8 || tableOffset > t || (t - tableOffset) / offsetSize < objectCount)
            return fail(t, "offset table does not fit in the file (truncated?)");
        topObject = top;
        // The table check above has tied objectCount to the file's size, so a corrupt count cannot
        // ask for a huge allocation here.
        visiting.assign(static_cast<size_t>(objectCount), 0);
        return true;
    }
    uint64_t topObject = 0;

    // Finds where an object starts. Objects lie between the 8-byte signature and the offset table,
    // so an accepted offset can have its marker byte read without another bounds check.
    bool objectOffset(uint64_t index, uint64_t& out) {
        if (index >= objectCount) return fail(tableOffset, "reference to object " + std::to_string(index) + " of " +
                                                               std::to_string(objectCount));
        if (!uintAt(tableOffset + index * offsetSize, offsetSize, out)) return false;
        if (out < 8 || out >= tableOffset) return fail(tableOffset + index * offsetSize, "object offset outside the object area");
        return true;
    }

    // The length that follows a marker: the low nibble, or 0xF and an integer object.
    bool lengthOf(uint64_t offset, unsigned char marker, uint64_t& len, uint64_t& start) {
        len = marker & 0x0F;
        start = offset + 1;
        if (len != 0x0F) return true;
        if (start >= bytes.size()) return fail(offset, "length reads past the end of the file");
        unsigned char m = data()[start];
        if ((m & 0xF0) != 0x10) return fail(start, "length is not an integer");
        // The nibble is a power of two: 0 means 1 byte, 3 means 8. Larger sizes are left to
        // uintAt, which refuses anything above 8. For example, bytes 5F 10 14 at offset 20 give
        // size 1, len 20 and start 23.
        unsigned size = 1u << (m & 0x0F);
        if (!uintAt(start + 1, size, len)) return false;
        start += 1 + size;
        return true;
    }

    // Checks that `count` items of `unit` bytes lie before the offset table. It divides instead of
    // multiplying, so a huge count cannot wrap; a start beyond the table leaves no room.
    bool fits(uint64_t offset, uint64_t start, uint64_t count, uint64_t unit) {
        if (unit && count > (tableOffset - std::min(start, tableOffset)) / unit)
            return fail(offset, "contents run past the object area (truncated?)");
        return true;
    }

    bool readObject(uint64_t index, Value& out, int depth) {
        uint64_t off = 0;
        if (!objectOffset(index, off)) return false;
        // The cycle check stops loops, but a long chain of distinct containers needs this limit to
        // keep the stack bounded.
        if (depth > kMaxDepth) return fail(off, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        unsigned char marker = data()[off];
        unsigned kind = marker >> 4;
        switch (kind) {
            case 0x0:
                if (marker == 0x08 || marker == 0x09) {
                    out = Value(marker == 0x09);
                    return true;
                }
                if (marker == 0x00) {  // null
                    out = Value();
                    return true;
                }
                break;
            case 0x1: {
                // Sizes are powers of two, so 0x10 is followed by 1 byte and 0x13 by 8.
                unsigned size = 1u << (marker & 0x0F);
                if (size > 16) break;
                uint64_t v = 0;
                // 16-byte integers hold a 64-bit value in their low half.
                if (!uintAt(off + 1 + (size == 16 ? 8 : 0), size == 16 ? 8 : size, v)) return false;
                out = Value(static_cast<int64_t>(v));  // 8-byte integers are signed
                return true;
            }
            case 0x2: {
                unsigned size = 1u << (marker & 0x0F);
                uint64_t bits = 0;
                if (size != 4 && size != 8) break;
                if (!uintAt(off + 1, size, bits)) return false;
                if (size == 4) {
                    uint32_t b32 = static_cast<uint32_t>(bits);
                    float f;
                    // uintAt has already put the big-endian bytes into a native integer, so
                    // copying its bits gives the float without a byte swap.
                    std::memcpy(&f, &b32, 4);
                    out = Value(static_cast<double>(f));
                } else {
                    double d;
                    std::memcpy(&d, &bits, 8);
                    out = Value(d);
                }
                return true;
            }
            case 0x3: {
                if (marker != 0x33) break;
                uint64_t bits = 0;
                if (!uintAt(off + 1, 8, bits)) return false;
                double seconds;
                std::memcpy(&seconds, &bits, 8);
                return dateText(off, seconds, out);
            }
            case 0x4:
            case 0x5:
            case 0x6: {
                uint64_t len = 0, start = 0;
                if (!lengthOf(off, marker, len, start)) return false;
                // UTF-16 lengths count 2-byte units, not bytes; the other two kinds count bytes.
                uint64_t unit = kind == 0x6 ? 2 : 1;
                if (!fits(off, start, len, unit)) return false;
                if (kind != 0x6) {
                    // Raw data becomes a string value holding its bytes, as the XML reader does
                    // with decoded base64.
                    out = Value(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(len)));
                    return true;
                }
                return utf16Text(off, start, len, out);
            }
            case 0x8: {  // UID: an index, read as a number
                uint64_t v = 0;
                if (!uintAt(off + 1, (marker & 0x0F) + 1u, v)) return false;
                out = Value(static_cast<int64_t>(v));
                return true;
            }
            case 0xA:
            case 0xD: {
                uint64_t len = 0, start = 0;
                if (!lengthOf(off, marker, len, start)) return false;
                uint64_t refs = kind == 0xD ? 2 : 1;
                if (len > objectCount * 2 || !fits(off, start, len * refs, refSize)) return false;
                // Only containers still being read are marked. The mark is cleared afterwards, so
                // two siblings may refer to the same object, while one that reaches itself is
                // refused.
                if (visiting[index]) return fail(off, "object " + std::to_string(index) + " contains itself");
                visiting[index] = 1;
                bool ok = kind == 0xA ? readArray(start, len, out, depth) : readDict(off, start, len, out, depth);
                visiting[index] = 0;
                return ok;
            }
            default:
                break;
        }
        char m[8];
        std::snprintf(m, sizeof m, "0x%02x", marker);
        return fail(off, std::string("unknown object marker ") + m);
    }

    bool readArray(uint64_t start, uint64_t len, Value& out, int depth) {
        ValueVector vec;
        // The caller has checked that all the references fit in the file, which bounds this
        // reservation.
        vec.reserve(static_cast<size_t>(len));
        for (uint64_t i = 0; i < len; ++i) {
            uint64_t ref = 0;
            if (!uintAt(start + i * refSize, refSize, ref)) return false;
            vec.emplace_back();
            if (!readObject(ref, vec.back(), depth + 1)) return false;
        }
        out = Value(std::move(vec));
        return true;
    }

    // All key references come first, then all value references. With len 3 and refSize 2, entry 1
    // has its key reference at start + 2 and its value reference at start + 8.
    bool readDict(uint64_t off, uint64_t start, uint64_t len, Value& out, int depth) {
        ValueMap map;
        for (uint64_t i = 0; i < len; ++i) {
            uint64_t keyRef = 0, valueRef = 0;
            if (!uintAt(start + i * refSize, refSize, keyRef) || !uintAt(start + (len + i) * refSize, refSize, valueRef))
                return false;
            Value key, value;
            if (!readObject(keyRef, key, depth + 1)) return false;
            if (key.getType() != Value::Type::String) return fail(off, "dict key " + std::to_string(i) + " is not a string");
            if (!readObject(valueRef, value, depth + 1)) return false;
            if (!map.emplace(key.asString(), std::move(value)).second)
                return fail(off, "duplicate key \"" + key.asString() + "\"");
        }
        out = Value(std::move(map));
        return true;
    }

    // Converts big-endian UTF-16 to UTF-8. `len` counts units, and the caller must have checked
    // them with fits, because the bytes are read here without bounds checks.
    bool utf16Text(uint64_t off, uint64_t start, uint64_t len, Value& out) {
        std::string s;
        for (uint64_t i = 0; i < len; ++i) {
            uint32_t cp = (static_cast<uint32_t>(data()[start + 2 * i]) << 8) | data()[start + 2 * i + 1];
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < len) {
                uint32_t lo = (static_cast<uint32_t>(data()[start + 2 * i + 2]) << 8) | data()[start + 2 * i + 3];
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    // A surrogate pair makes one code point: D83D DE00 gives 0x10000 + 0xF400 +
                    // 0x200 = 0x1F600. The extra increment skips the low half.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    ++i;
                }
            }
            // A joined pair is past this range by now, so what remains is a half without its
            // partner, which has no valid UTF-8 form.
            if (cp >= 0xD800 && cp <= 0xDFFF) return fail(off, "string holds a broken UTF-16 surrogate");
            appendUtf8(s, cp);
        }
        out = Value(std::move(s));
        return true;
    }

    // Binary dates count seconds from 2001-01-01 00:00:00 UTC; we keep the XML text form.
    bool dateText(uint64_t off, double seconds, Value& out) {
        // Must precede the cast, since converting NaN or a value too large for the integer type is
        // undefined.
        if (!std::isfinite(seconds) || std::fabs(seconds) > 1e11) return fail(off, "date out of range");
        // floor rounds towards the past, also before 2001: -0.5 becomes -1 and gives
        // 2000-12-31T23:59:59Z. The constant moves the count from 2001 to the 1970 epoch that
        // gmtime_r expects.
        std::time_t t = static_cast<std::time_t>(std::floor(seconds)) + 978307200;
        std::tm tm{};
        if (!gmtime_r(&t, &tm)) return fail(off, "date out of range");
        char buf[96];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec);
        out = Value(std::string(buf));
        return true;
    }
};

}  // namespace

// parsePlist sends everything starting with "bplist" here, so other versions are refused by
// readTrailer. On failure the root is replaced by an empty Value, and no partial tree gets out.
PlistResult parseBinaryPlist(const std::string& bytes, const std::string& name) {
    BinaryReader r(bytes, name);
    Value root;
    if (!r.readTrailer() || !r.readObject(r.topObject, root, 0)) return {Value(), r.error};
    return {std::move(root), {}};
}

}  // namespace eng
