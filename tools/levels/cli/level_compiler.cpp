// level_compiler: turns the level sources in levels/ into the shipped level file
// "Duv_Level_Data.plist" and the geometry table of FPLevels1, or checks that the committed ones
// are current. Rejects a source that breaks a rule the game relies on, with file:line: reason.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/files.h"
#include "tools/levels/level_source.h"

namespace {

// The caller picks the stream: stdout when help was asked for, stderr after a bad argument, so the
// text does not mix with output that is being piped.
void usage(FILE* to) {
    std::fprintf(to,
                 "usage: level_compiler [--levels DIR] [--plist FILE] [--table FILE] [--check]\n"
                 "\n"
                 "Reads every DIR/level_NNN.txt, checks each level against the rules the game\n"
                 "relies on, and writes the level file and the geometry table.\n"
                 "\n"
                 "  --levels DIR   level sources (default: the source tree's levels/)\n"
                 "  --plist FILE   level file to write (default: assets/Duv_Level_Data.plist)\n"
                 "  --table FILE   geometry table to write (default: play/FPLevels1_table.cpp)\n"
                 "  --check        write nothing; exit 1 when either file is not what the\n"
                 "                 sources make\n"
                 "  --help         this text\n"
                 "\n"
                 "Exit status: 0 done, 1 a level breaks a rule or a file is stale, 2 bad usage.\n");
}

// Reads in binary, so that --check compares the very bytes writeAll would put there. A file that
// cannot be opened gives an empty string with *ok false; the flag tells it apart from a file that
// is there but empty.
std::string readAll(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Written beside the file and renamed over it: a running game maps the level file, and a file cut
// short under a mapping is read past its end.
bool writeAll(const std::string& path, const std::string& text) {
    // The new file stands in the target's own directory, so the rename does not have to cross from
    // one file system to another, which it cannot do.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so the test after it also catches a write that fails late,
        // as on a full disk. The target then still has its old content.
        out.close();
        if (!out) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = std::string(QUILLOR_SOURCE_DIR) + "/levels";
    std::string plist = std::string(QUILLOR_SOURCE_DIR) + "/assets/Duv_Level_Data.plist";
    std::string table = std::string(QUILLOR_SOURCE_DIR) + "/play/FPLevels1_table.cpp";
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as an option. The value is taken as it stands: "--levels --check" names a
        // directory "--check" and leaves check off.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "level_compiler: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            *out = argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--levels") value(&dir);
        else if (a == "--plist") value(&plist);
        else if (a == "--table") value(&table);
        else if (a == "--check") check = true;
        else {
            std::fprintf(stderr, "level_compiler: unknown argument \"%s\"\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }

    levels::LevelSet set = levels::loadLevelDirectory(dir);
    // Every problem is printed before stopping, so one run shows them all. A single bad source
    // holds back both files, since each is made from the whole set.
    for (const levels::Diagnostic& d : set.errors) std::fprintf(stderr, "%s\n", d.text().c_str());
    if (!set.errors.empty()) {
        std::fprintf(stderr, "level_compiler: %zu problem(s); nothing written\n", set.errors.size());
        return 1;
    }
    // A directory without sources gives no error of its own. Without this stop, a mistyped
    // --levels would replace both files with ones made from no levels.
    if (set.levels.empty()) {
        std::fprintf(stderr, "%s: no level_NNN.txt sources\n", dir.c_str());
        return 1;
    }
    // Both texts are complete in memory before anything is compared or written, so --check judges
    // exactly what a normal run would write.
    const std::string plistText = eng::writePlistXml(levels::levelFileRoot(set.levels));
    const std::string tableText = levels::geometryTableSource(set.levels);

    if (check) {
        int stale = 0;
        for (auto [path, want] : {std::pair{plist, &plistText}, std::pair{table, &tableText}}) {
            bool ok = false;
            // readAll has to stand on the left: it sets ok, which the right side then reads. The
            // loop goes on after a stale file, so both are named in one run.
            if (readAll(path, &ok) != *want || !ok) {
                std::fprintf(stderr, "%s: not what levels/ makes; run level_compiler\n", path.c_str());
                ++stale;
            }
        }
        if (stale) return 1;
        std::printf("%zu levels: level file and geometry table are current\n", set.levels.size());
        return 0;
    }
    // The level file goes first, and a failure ends the run at once: when it cannot be written,
    // the table is not touched.
    for (auto [path, text] : {std::pair{plist, &plistText}, std::pair{table, &tableText}}) {
        if (!writeAll(path, *text)) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
    }
    std::printf("%zu levels -> %s (%zu bytes), %s\n", set.levels.size(), plist.c_str(), plistText.size(),
                table.c_str());
    return 0;
}
