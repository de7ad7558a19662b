// Reading the game's own sources from a test: for the tests that check a rule, tag or key has one
// home in the tree. QUILLOR_SOURCE_DIR is the source tree the build came from.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace source_tree {

namespace fs = std::filesystem;
inline const fs::path kSource = QUILLOR_SOURCE_DIR;

inline std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Comments blanked, and string and character literals too unless `keepStrings`: a name in a
// comment (or a message) is no use of it. Line breaks stay, so offsets keep their lines.
inline std::string codeOnly(const std::string& text, bool keepStrings = false) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 2, "//") == 0) {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            const size_t end = out.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n') out[i] = ' ';
        } else if (out[i] == '"' || out[i] == '\'') {
            const char quote = out[i++];
            while (i < out.size() && out[i] != quote && out[i] != '\n') {
                if (out[i] == '\\' && i + 1 < out.size()) {
                    if (!keepStrings) out[i] = ' ';
                    ++i;
                }
                if (!keepStrings) out[i] = ' ';
                ++i;
            }
        }
    }
    return out;
}

}  // namespace source_tree
