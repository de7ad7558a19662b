// Sounds of the game: their samples come from sound_synth.h, encoded to MP3 by the `lame`
// program with fixed settings (44.1 kHz mono, 96 kbit/s CBR), so the same build always produces
// the same bytes. Effects share one loudness; the music is a 64-second loop whose note tails wrap
// round to its start, so it repeats without a seam.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/assets/assetgen.h"
#include "tools/assets/sound_synth.h"

namespace assetgen {

namespace {

std::string tempPath(const std::string& name) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quillor-assets-XXXXXX").string();
    std::vector<char> path(tmpl.begin(), tmpl.end());
    path.push_back('\0');
    int fd = mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("cannot make a temporary file for " + name);
    close(fd);
    return path.data();
}

std::string encodeMp3(const sound_synth::Samples& b, const std::string& name, int kbps) {
    std::string in = tempPath(name), out = tempPath(name);
    std::string wav = sound_synth::wavBytes(b);
    FILE* f = std::fopen(in.c_str(), "wb");
    bool wrote = f && std::fwrite(wav.data(), 1, wav.size(), f) == wav.size();
    if (f) std::fclose(f);
    // Constant bit rate and no replay-gain analysis keep the output a pure function of the
    // samples. Both paths come from mkstemp, so they hold no shell characters.
    std::string cmd = "lame --quiet -m m -b " + std::to_string(kbps) + " --resample 44.1 --cbr --noreplaygain '" + in + "' '" + out + "'";
    int rc = wrote ? std::system(cmd.c_str()) : -1;
    bool ok = false;
    std::string bytes = readFileBytes(out, &ok);
    std::remove(in.c_str());
    std::remove(out.c_str());
    if (!wrote) throw std::runtime_error("cannot write the samples of " + name + " to " + in);
    if (rc != 0 || !ok || bytes.empty())
        throw std::runtime_error("lame failed to encode " + name + " (is lame installed? status " + std::to_string(rc) + ")");
    return bytes;
}

}  // namespace

void addSounds(std::vector<Asset>& out) {
    for (const sound_synth::Recipe& r : sound_synth::recipes()) {
        Asset a;
        a.name = r.name;
        a.kind = Kind::Sound;
        a.role = r.role;
        a.make = [&r] { return encodeMp3(sound_synth::samples(r), r.name, 96); };
        out.push_back(std::move(a));
    }
}

}  // namespace assetgen
