// Reader of assets/manifest.txt, the list of every file the game may load (written by
// quillor-assets): one line per file, name, kind, width, height and role, tab-separated.
// Header-only so that any test can ask "is this name shipped, and how big is it?".
#pragma once
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace assets {

struct ManifestEntry {
    std::string name;
    std::string kind;  // picture, sound, particle, font, text
    int width = 0, height = 0;
    std::string role;
};

struct Manifest {
    std::map<std::string, ManifestEntry> entries;
    std::string error;  // "manifest.txt:12: ..." on failure
    bool ok() const { return error.empty(); }
    const ManifestEntry* find(const std::string& name) const {
        auto it = entries.find(name);
        return it == entries.end() ? nullptr : &it->second;
    }
    bool has(const std::string& name) const { return find(name) != nullptr; }
};

inline Manifest parseManifest(std::istream& in, const std::string& label) {
    Manifest m;
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        m.error = label + ":" + std::to_string(lineNo) + ": " + why;
        m.entries.clear();
        return m;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string part;
        while (std::getline(ss, part, '\t')) f.push_back(part);
        if (f.size() != 5) return fail("expected 5 tab-separated fields, found " + std::to_string(f.size()));
        ManifestEntry e{f[0], f[1], 0, 0, f[4]};
        try {
            size_t used = 0;
            e.width = std::stoi(f[2], &used);
            if (used != f[2].size()) throw std::invalid_argument(f[2]);
            e.height = std::stoi(f[3], &used);
            if (used != f[3].size()) throw std::invalid_argument(f[3]);
        } catch (const std::exception&) {
            return fail("width and height must be whole numbers ('" + f[2] + "', '" + f[3] + "')");
        }
        if (e.name.empty()) return fail("empty file name");
        if (e.kind == "picture" ? (e.width <= 0 || e.height <= 0) : (e.width != 0 || e.height != 0))
            return fail(e.name + ": size does not suit a " + e.kind);
        if (!m.entries.emplace(e.name, e).second) return fail(e.name + " is listed twice");
    }
    return m;
}

inline Manifest readManifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Manifest m;
        m.error = path + ": cannot be opened";
        return m;
    }
    return parseManifest(in, path);
}

#ifdef QUILLOR_ASSETS_DIR
inline const Manifest& shippedManifest() {
    static const Manifest m = readManifest(std::string(QUILLOR_ASSETS_DIR) + "/manifest.txt");
    return m;
}
#endif

}  // namespace assets
