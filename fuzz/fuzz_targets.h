// One function per reader under fuzzing. The libFuzzer programs (fuzz/*_fuzz.cpp) and the
// regression test (tests/fuzz_regression_test.cpp) both call these, so an input that once crashed a
// fuzzer is replayed through exactly the same path in the normal build.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "engine/files.h"
#include "engine/plist_xml.h"
#include "engine/particles.h"
#include "engine/store.h"
#include "play/level_data.h"
#include "tools/levels/level_source.h"
#include "sim/sim_script.h"

namespace fuzz {

inline std::string bytesOf(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Whether every string and key can stand in XML text: the XML writer has no form for control
// characters (a binary list's data or string may hold them), so only such values round-trip.
inline bool xmlWritable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 && c != '\t' && c != '\n') return false;
    return true;
}
inline bool xmlWritable(const eng::Value& v) {
    switch (v.getType()) {
        case eng::Value::Type::String: return xmlWritable(v.asString());
        case eng::Value::Type::Vector:
            for (const eng::Value& e : v.asValueVector())
                if (!xmlWritable(e)) return false;
            return true;
        case eng::Value::Type::Map:
            for (const auto& [key, e] : v.asValueMap())
                if (!xmlWritable(key) || !xmlWritable(e)) return false;
            return true;
        default: return true;
    }
}

// Whether an error names the file and a line and says what is wrong: "fuzz.plist:12: <what>".
inline bool namesFileAndLine(const std::string& error, const std::string& name) {
    if (error.compare(0, name.size() + 1, name + ":") != 0) return false;
    size_t at = name.size() + 1, digits = 0;
    while (at < error.size() && error[at] >= '0' && error[at] <= '9') ++at, ++digits;
    return digits > 0 && error[name.size() + 1] != '0' && error.compare(at, 2, ": ") == 0 && error.size() > at + 2;
}

// What the one-pass XML reader takes, the DOM reader must read to the same values (compared as
// written out: a NaN real is not equal to itself); what it gives up on goes to the DOM reader,
// which reads it or refuses it with the file, the line and the fault. A text of the same
// value twice over (as a second root, or after the end tag) must be refused too.
inline void onePassAgreesWithDom(const std::string& bytes) {
    const std::optional<eng::Value> direct = eng::readPlistXmlDirect(bytes);
    const eng::PlistResult dom = eng::readPlistXmlDom(bytes, "fuzz.plist");
    if (!dom.ok() && (direct || !dom.root.isNull() || !namesFileAndLine(dom.error, "fuzz.plist"))) __builtin_trap();
    if (direct && (!dom.ok() || eng::writePlistXml(dom.root) != eng::writePlistXml(*direct))) __builtin_trap();
    if (dom.ok() && (eng::readPlistXmlDom(bytes + bytes, "fuzz.plist").ok() || eng::readPlistXmlDirect(bytes + bytes)))
        __builtin_trap();
}

// XML and binary property lists; a list that reads must also survive writing and reading back.
inline void plist(const uint8_t* data, size_t size) {
    onePassAgreesWithDom(bytesOf(data, size));
    eng::PlistResult r = eng::parsePlist(bytesOf(data, size), "fuzz.plist");
    if (!r.ok() || !xmlWritable(r.root)) return;
    const std::string xml = eng::writePlistXml(r.root);
    eng::PlistResult again = eng::parsePlist(xml, "again.plist");
    if (!again.ok()) __builtin_trap();
}

// The level file opened by entry, as the game opens it, against a whole parse: a file the whole
// reader takes must open with the same keys and every entry the same; a file it refuses must be
// refused on opening or in at least one entry, with the whole reader's own error (file, line
// and fault).
inline void levelFileByEntry(const std::string& bytes, const eng::PlistResult& whole) {
    eng::PlistDict d = eng::PlistDict::parse(bytes, "Duv_Level_Data.plist");
    const eng::ValueMap* root = whole.ok() ? whole.root.mapOrNull() : nullptr;
    if (!root) {
        if (!d.ok()) {
            if (d.error() != (whole.ok() ? "Duv_Level_Data.plist: the root of the property list is not a dict" : whole.error))
                __builtin_trap();
            return;
        }
        bool sameError = false, refused = false;
        for (const std::string& key : d.keys()) {
            const eng::PlistResult e = d.entry(key);
            refused |= !e.ok();
            sameError |= !e.ok() && e.error == whole.error;
        }
        if (!refused || !sameError) __builtin_trap();
        return;
    }
    if (!d.ok() || d.keys().size() != root->size()) __builtin_trap();
    for (const auto& [key, value] : *root) {
        eng::PlistResult e = d.entry(key);
        // Compared as written out: a NaN real is not equal to itself.
        if (!e.ok() || eng::writePlistXml(e.root) != eng::writePlistXml(value)) __builtin_trap();
    }
}

// A whole level file: every "Main_Level_N" the root names, plus the first few numbers whether
// named or not (a missing level is an error to report, never a crash).
inline void levelFile(const uint8_t* data, size_t size) {
    const std::string bytes = bytesOf(data, size);
    onePassAgreesWithDom(bytes);
    eng::PlistResult r = eng::parsePlist(bytes, "Duv_Level_Data.plist");
    levelFileByEntry(bytes, r);
    if (!r.ok()) return;
    for (int level = -1; level <= 4; ++level) (void)readLevelData(r.root, level);
    for (const auto& [key, value] : r.root.asValueMap()) {
        int level = 0;
        if (std::sscanf(key.c_str(), "Main_Level_%d", &level) == 1) (void)readLevelData(r.root, level);
    }
}

// A level source: parse, check, and for a sound level every emitter the compiler runs.
inline void levelSource(const uint8_t* data, size_t size) {
    levels::ParseResult r = levels::parseLevelSource(bytesOf(data, size), "levels/level_fuzz.txt");
    if (!r.level) return;
    const levels::LevelSource& level = *r.level;
    if (!levels::checkLevelSource(level).empty()) return;
    (void)levels::formatLevelSource(level);
    (void)levels::squareOffsets(level);
    (void)levels::blockOffsets(level);
    (void)levels::machineOffsets(level);
    (void)levels::levelDictionary(level);
    (void)levels::geometryTableSource({level});
}

inline uint32_t crc32(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

inline void storeBytes(const std::string& bytes) {
    std::map<std::string, eng::StoreValue> values;
    std::string why;
    if (!eng::FileStore::parse(bytes, values, &why)) return;
    std::map<std::string, eng::StoreValue> again;
    if (!eng::FileStore::parse(eng::FileStore::serialise(values), again, &why)) __builtin_trap();
    if (again.size() != values.size()) __builtin_trap();
}

// The store file; what parses must serialise back and parse again with as many entries. Nearly
// every mutation breaks the checksum, so the entries are also read under a correct end line (its
// count the number of lines), which lets the entry parser itself be explored.
inline void storeFile(const uint8_t* data, size_t size) {
    std::string bytes = bytesOf(data, size);
    storeBytes(bytes);
    if (bytes.find("\nend\t") != std::string::npos) return;
    if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
    size_t lines = 0;
    for (char c : bytes) lines += c == '\n';
    char trailer[64];
    std::snprintf(trailer, sizeof trailer, "end\t%zu\t%08x\n", lines ? lines - 1 : 0, crc32(bytes));
    storeBytes(bytes + trailer);
}

// A quillor-sim script, as a fresh run and as a piece of a launched run.
inline void simScript(const uint8_t* data, size_t size) {
    const std::string text = bytesOf(data, size);
    (void)sim::parseScript(text, false);
    (void)sim::parseScript(text, true);
}

// A particle definition file.
inline void emitterDef(const uint8_t* data, size_t size) {
    eng::PlistResult r = eng::parsePlist(bytesOf(data, size), "fuzz_particle.plist");
    if (!r.ok()) return;
    eng::EmitterDef def;
    std::string why;
    (void)eng::parseEmitterDef(r.root.asValueMap(), def, &why);
}

}  // namespace fuzz
