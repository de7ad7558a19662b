// The game's font "POETSENONE.ttf": Comfortaa Bold from Debian's fonts-comfortaa (SIL Open Font
// License 1.1), copied byte for byte, and its licence text unpacked beside it.
#include "tools/assets/assetgen_font.h"

#include <zlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/assets/assetgen.h"

namespace assetgen {

// Adds the game's font and its licence text to the catalogue as two entries whose make functions
// return the finished bytes. Registration touches no disk: the font package is read only when make
// runs, and a missing or damaged source then ends in an exception that names the path. The licence
// text is a fixed notice followed by the unpacked licence, while the font bytes pass through
// unchanged.
std::string fontSourcePath() { return "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"; }
std::string licenceSourcePath() { return "/usr/share/doc/fonts-comfortaa/OFL.txt.gz"; }

// An empty result can mean an empty file or one that would not open; only ok tells them apart.
// Pass null when the difference does not matter.
std::string readFileBytes(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (ok) *ok = false;
        return {};
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (ok) *ok = true;
    return ss.str();
}

namespace {

std::string gunzipFile(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error(path + ": cannot be opened (is fonts-comfortaa installed?)");
    std::string out;
    char buf[8192];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    // gzread gives 0 at the end of the data and a negative number on an error, so the sign of the
    // last n decides.
    bool bad = n < 0;
    gzclose(f);
    // Thrown after gzclose, so the handle is released on this path too.
    if (bad) throw std::runtime_error(path + ": damaged gzip data");
    return out;
}

}  // namespace

void addFont(std::vector<Asset>& out) {
    Asset font;
    font.name = "POETSENONE.ttf";
    font.kind = Kind::Font;
    font.role = "game font: every label (Comfortaa Bold, SIL Open Font License 1.1)";
    font.make = [] {
        bool ok = false;
        std::string bytes = readFileBytes(fontSourcePath(), &ok);
        if (!ok) throw std::runtime_error(fontSourcePath() + ": cannot be read (is fonts-comfortaa installed?)");
        return bytes;
    };
    out.push_back(font);

    Asset licence;
    licence.name = "POETSENONE-LICENSE.txt";
    licence.kind = Kind::Text;
    licence.role = "licence of POETSENONE.ttf";
    licence.make = [] {
        return std::string(
                   "POETSENONE.ttf is the font Comfortaa Bold by Johan Aakerlund, as packaged by\n"
                   "Debian (fonts-comfortaa), shipped unchanged under another file name.\n"
                   "It is licensed under the SIL Open Font License, Version 1.1, reproduced below.\n"
                   "\n") +
               gunzipFile(licenceSourcePath());
    };
    out.push_back(licence);
}

}  // namespace assetgen
