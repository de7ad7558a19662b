// quillor-assets: makes every picture, sound, particle file and the font the game loads, writes
// the manifest, checks a directory against what it would make, and draws contact sheets.
// Uses cairo (pictures), lame (MP3 encoding) and zlib; runs the files in parallel.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tools/assets/assetgen.h"
#include "tools/assets/assetgen_sheet.h"
#include "tools/assets/sound_synth.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace assetgen {

// Turns a catalogue of assets into files. The options are read first, then the catalogue is built
// and the selected entries are collected as indices; worker threads make the bytes of every
// selected entry in memory, and only when all succeeded are they written to a folder or compared
// with one. Samples and contact sheets follow, and only after that step succeeded. The byte vector
// runs parallel to the whole catalogue, not to the selection, so one index serves both. The exit
// status is 0 for success, 1 for failed work or a difference, and 2 for a bad command line.
const char* kindName(Kind k) {
    switch (k) {
        case Kind::Picture: return "picture";
        case Kind::Sound: return "sound";
        case Kind::Particle: return "particle";
        case Kind::Font: return "font";
        case Kind::Text: return "text";
        case Kind::Levels: return "levels";
    }
    return "?";
}

namespace {
// Cairo hands over the PNG in pieces, so each call appends to the string that renderPng passed as
// closure.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
// Borrows the string, which must outlive the decoding, and remembers how much of it has been
// consumed.
struct ReadCursor {
    const std::string* bytes;
    size_t pos;
};
cairo_status_t readFromString(void* closure, unsigned char* data, unsigned int length) {
    auto* c = static_cast<ReadCursor*>(closure);
    // A request that runs past the end is refused whole: with 10 bytes and pos at 8, asking for 4
    // copies nothing. A truncated PNG thus ends as a surface in an error state, not as a read
    // beyond the string.
    if (c->pos + length > c->bytes->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, c->bytes->data() + c->pos, length);
    c->pos += length;
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

// The canvas starts fully transparent, so whatever draw leaves unpainted stays clear in the PNG.
std::string renderPng(const Asset& a) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a.width, a.height);
    cairo_t* cr = cairo_create(s);
    a.draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    std::string out;
    cairo_status_t st = cairo_surface_write_to_png_stream(s, appendToString, &out);
    // Released before the status is tested, so a failed encoding does not leak the surface.
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) throw std::runtime_error(a.name + ": PNG encoding failed");
    return out;
}

// The caller owns the surface and must destroy it, even after a failure: cairo then returns a
// surface whose status is an error, not a null pointer. The cursor can live on the stack because
// cairo reads the stream before it returns.
cairo_surface_t* decodePngSurface(const std::string& png) {
    ReadCursor cur{&png, 0};
    return cairo_image_surface_create_from_png_stream(readFromString, &cur);
}

// On failure the result is empty and w and h keep the values the caller gave them.
std::vector<unsigned char> decodePngPixels(const std::string& png, int* w, int* h) {
    cairo_surface_t* s = decodePngSurface(png);
    std::vector<unsigned char> px;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        *w = cairo_image_surface_get_width(s);
        *h = cairo_image_surface_get_height(s);
        int stride = cairo_image_surface_get_stride(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        px.reserve(static_cast<size_t>(*w) * *h * 4);
        // Cairo may pad a row up to its stride. Copying only width * 4 bytes of each row, 40 for a
        // width of 10, keeps the padding out of the result, so a comparison sees pixels alone.
        for (int y = 0; y < *h; ++y) px.insert(px.end(), d + y * stride, d + y * stride + *w * 4);
    }
    cairo_surface_destroy(s);
    return px;
}

}  // namespace assetgen

namespace {

const char* kHelp =
    "usage: quillor-assets (--out DIR | --check DIR) [options]\n"
    "\n"
    "Makes every picture, sound, particle file and the font the game loads, and the manifest\n"
    "that lists them (name, kind, size in pixels, role).\n"
    "\n"
    "  --out DIR     write every file and manifest.txt into DIR\n"
    "  --check DIR   compare DIR with what would be written (pictures by decoded pixels,\n"
    "                everything else byte for byte); exit 1 naming each difference\n"
    "  --only NAME   limit the run to the named file (repeatable)\n"
    "  --sheet DIR   also draw contact sheets (one PNG per group) and a board preview\n"
    "  --wav DIR     also write each sound's samples, as made before encoding, to DIR/NAME.wav\n"
    "                (what the web build synthesises in the browser)\n"
    "  --jobs N      worker threads (default: all cores)\n"
    "  --list        print the manifest to standard output and stop\n"
    "  --help        this text\n";

// The order of the entries fixes the indices used by the rest of the run, so the vector must not
// be reordered once main has it.
std::vector<Asset> catalogue() {
    std::vector<Asset> all;
    addBoardPictures(all);
    addScreenPictures(all);
    addParticles(all);
    addSounds(all);
    addFont(all);
    // Has no make function: main leaves this kind out of the work list, and the entry exists so
    // that the manifest names the file.
    Asset levels;
    levels.name = "Duv_Level_Data.plist";
    levels.kind = Kind::Levels;
    levels.role = "level data (made by level_compiler from levels/)";
    all.push_back(levels);
    // Names double as file names in a single folder and as --only keys, so a duplicate would
    // overwrite its twin; the run stops instead.
    std::set<std::string> seen;
    for (const Asset& a : all)
        if (!seen.insert(a.name).second) throw std::runtime_error("two assets are named " + a.name);
    return all;
}

std::string manifestText(const std::vector<Asset>& all) {
    std::ostringstream m;
    m << "# Every file the game loads from assets/, made by tools/quillor-assets.\n"
         "# name<TAB>kind<TAB>width<TAB>height<TAB>role (sizes in pixels, 0 for non-pictures)\n";
    // Sorting pointers gives a manifest that does not depend on registration order, while the
    // catalogue itself keeps the order its indices rely on.
    std::vector<const Asset*> sorted;
    for (const Asset& a : all) sorted.push_back(&a);
    std::sort(sorted.begin(), sorted.end(), [](const Asset* x, const Asset* y) { return x->name < y->name; });
    for (const Asset* a : sorted)
        m << a->name << '\t' << kindName(a->kind) << '\t' << a->width << '\t' << a->height << '\t' << a->role
          << '\n';
    return m.str();
}

// Two PNGs can hold the same pixels in different bytes, for example after another compression. The
// sizes are compared too, because a 2 x 8 and a 4 x 4 picture have equally many bytes. The test
// for empty stops two files that both fail to decode from counting as equal.
bool samePicture(const std::string& a, const std::string& b) {
    int wa = 0, ha = 0, wb = 0, hb = 0;
    auto pa = decodePngPixels(a, &wa, &ha);
    auto pb = decodePngPixels(b, &wb, &hb);
    return !pa.empty() && wa == wb && ha == hb && pa == pb;
}

// An empty folder name means that the option was not given.
struct Options {
    std::string outDir, checkDir, sheetDir, wavDir;
    std::set<std::string> only;
    // hardware_concurrency may return 0 when the count is unknown; max turns that into one worker.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    bool list = false;
};

// Reads the command line. Returns an exit status when the program must stop here.
std::optional<int> readOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. With none left it ends the program with status 2.
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quillor-assets: %s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--out") o.outDir = value("--out");
        else if (arg == "--check") o.checkDir = value("--check");
        else if (arg == "--sheet") o.sheetDir = value("--sheet");
        else if (arg == "--wav") o.wavDir = value("--wav");
        else if (arg == "--only") o.only.insert(value("--only"));
        else if (arg == "--jobs") {
            std::string v = value("--jobs");
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            // For "8x" end stops at the x, so *end is not zero; an empty value parses as 0 and
            // fails n < 1; a number too large for long comes back as its limit and fails n > 256.
            if (!end || *end || n < 1 || n > 256) {
                std::fprintf(stderr, "quillor-assets: --jobs %s: expected a number from 1 to 256\n", v.c_str());
                return 2;
            }
            o.jobs = static_cast<unsigned>(n);
        } else if (arg == "--list") o.list = true;
        else {
            std::fprintf(stderr, "quillor-assets: unknown argument '%s' (see --help)\n", arg.c_str());
            return 2;
        }
    }
    return std::nullopt;
}

// The checks that need the catalogue: exactly one of --out and --check, a folder to check, and
// every --only name a file the generator makes.
std::optional<int> checkOptions(const Options& o, const std::vector<Asset>& all) {
    // The two sides are equal when both options are missing and also when both are given, so one
    // test refuses both cases.
    if (o.outDir.empty() == o.checkDir.empty()) {
        std::fprintf(stderr, "quillor-assets: give exactly one of --out DIR or --check DIR (see --help)\n");
        return 2;
    }
    // Said once, before anything is made: not one "missing" line per file it would compare.
    if (std::error_code ec; !o.checkDir.empty() && !fs::is_directory(o.checkDir, ec)) {
        std::fprintf(stderr, "quillor-assets: --check %s: %s\n", o.checkDir.c_str(),
                     fs::exists(o.checkDir, ec) ? "not a folder" : "no such folder");
        return 2;
    }
    // manifest.txt is no catalogue entry but can be selected, hence its own exception.
    for (const std::string& n : o.only)
        if (std::none_of(all.begin(), all.end(), [&](const Asset& a) { return a.name == n; }) &&
            n != "manifest.txt") {
            std::fprintf(stderr, "quillor-assets: --only %s: no such asset\n", n.c_str());
            return 2;
        }
    return std::nullopt;
}

// Makes the files `todo` names on `jobs` threads, saying how far it is; bytes[i] is asset i's
// file. Returns false, each failure named, when one could not be made.
bool makeAll(const std::vector<Asset>& all, const std::vector<size_t>& todo, unsigned jobs,
             std::vector<std::string>& bytes) {
    std::vector<std::string> errors(all.size());
    std::atomic<size_t> next{0}, done{0};
    std::mutex printLock;
    size_t lastShown = 0;
    auto worker = [&] {
        for (;;) {
            // Hands each position to exactly one thread. Every worker runs once past the end,
            // which is how it learns to stop.
            size_t k = next.fetch_add(1);
            if (k >= todo.size()) return;
            const Asset& a = all[todo[k]];
            try {
                bytes[todo[k]] = a.kind == Kind::Picture ? renderPng(a) : a.make();
            } catch (const std::exception& e) {
                // An exception that left the thread function would end the whole program. Keeping
                // its message lets the other files go on, so one run reports every failure.
                errors[todo[k]] = e.what();
            }
            size_t d = ++done;
            std::lock_guard<std::mutex> g(printLock);
            // With 40 files the step is 4, so a line appears about every fourth file, and always
            // for the last. Threads can take the lock out of order; a smaller d that comes late
            // fails the test, so the count shown never goes backwards.
            if (d == todo.size() || d >= lastShown + std::max<size_t>(1, todo.size() / 10)) {
                std::fprintf(stderr, "quillor-assets: %zu/%zu files made\n", d, todo.size());
                lastShown = d;
            }
        }
    };
    std::vector<std::thread> pool;
    // Never more threads than files; an empty list starts none and counts as success.
    for (unsigned t = 0; t < std::min<size_t>(jobs, todo.size()); ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();

    bool ok = true;
    // Reported after the join and in list order, so the messages do not depend on which thread
    // finished first.
    for (size_t i : todo)
        if (!errors[i].empty()) {
            std::fprintf(stderr, "quillor-assets: %s: %s\n", all[i].name.c_str(), errors[i].c_str());
            ok = false;
        }
    return ok;
}

// Writes the made files (and the manifest) into `outDir`. Returns the exit status.
int writeAll(const std::string& outDir, const std::vector<Asset>& all, const std::vector<size_t>& todo,
             const std::vector<std::string>& bytes, const std::string* manifest) {
    int failures = 0;
    std::error_code ec;
    // A failure here is not reported by itself; it shows up as failing writes below.
    fs::create_directories(outDir, ec);
    auto write = [&](const std::string& name, const std::string& data) {
        std::ofstream f(fs::path(outDir) / name, std::ios::binary | std::ios::trunc);
        f.write(data.data(), static_cast<std::streamsize>(data.size()));
        // A stream that failed to open stays failed, so this one test covers both opening and
        // writing.
        if (!f) {
            std::fprintf(stderr, "quillor-assets: %s: cannot be written\n", (fs::path(outDir) / name).c_str());
            ++failures;
        }
    };
    for (size_t i : todo) write(all[i].name, bytes[i]);
    // The pointer is null when --only leaves the manifest out.
    if (manifest) write("manifest.txt", *manifest);
    if (failures) return 1;
    std::fprintf(stderr, "quillor-assets: wrote %zu files to %s\n", todo.size() + (manifest ? 1 : 0), outDir.c_str());
    return 0;
}

// Compares `checkDir` with the made files (pictures by their pixels), naming each difference.
// Returns the exit status.
int checkAll(const std::string& checkDir, const std::vector<Asset>& all, const std::vector<size_t>& todo,
             const std::vector<std::string>& bytes, const std::string* manifest) {
    int differ = 0;
    // Equal bytes settle the matter at once; a picture is decoded only when its bytes differ.
    // Differences go to standard output and the final success line to standard error, so the list
    // can be piped.
    auto compare = [&](const std::string& name, const std::string& want, bool picture) {
        bool ok = false;
        std::string have = readFileBytes((fs::path(checkDir) / name).string(), &ok);
        if (!ok) {
            std::printf("%s: missing\n", name.c_str());
            ++differ;
        } else if (have != want && !(picture && samePicture(have, want))) {
            std::printf("%s: differs from what the generator makes\n", name.c_str());
            ++differ;
        }
    };
    for (size_t i : todo) compare(all[i].name, bytes[i], all[i].kind == Kind::Picture);
    if (manifest) compare("manifest.txt", *manifest, false);
    if (differ) {
        std::printf("%d file(s) differ: run quillor-assets --out %s\n", differ, checkDir.c_str());
        return 1;
    }
    std::fprintf(stderr, "quillor-assets: %s is current (%zu files)\n", checkDir.c_str(), todo.size());
    return 0;
}

// The samples of every sound in `todo`, as WAVE files named after the sound ("main_bg.mp3" ->
// "main_bg.wav").
int writeSamples(const std::string& dir, const std::vector<Asset>& all, const std::vector<size_t>& todo) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (size_t i : todo) {
        if (all[i].kind != Kind::Sound) continue;
        // The samples are computed again from the recipe, because the bytes made earlier are the
        // encoded sound. A recipe belongs to an asset when the names match exactly.
        for (const sound_synth::Recipe& r : sound_synth::recipes()) {
            if (r.name != all[i].name) continue;
            const std::string path = (std::filesystem::path(dir) / std::filesystem::path(r.name).stem()).string() + ".wav";
            const std::string wav = sound_synth::wavBytes(sound_synth::samples(r));
            std::ofstream f(path, std::ios::binary);
            if (!f.write(wav.data(), static_cast<std::streamsize>(wav.size()))) {
                std::fprintf(stderr, "quillor-assets: --wav: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (std::optional<int> stop = readOptions(argc, argv, o)) return *stop;
    std::vector<Asset> all;
    try {
        all = catalogue();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillor-assets: %s\n", e.what());
        return 1;
    }
    // Comes before checkOptions, so --list needs neither --out nor --check.
    if (o.list) {
        std::fputs(manifestText(all).c_str(), stdout);
        return 0;
    }
    if (std::optional<int> stop = checkOptions(o, all)) return *stop;

    // Indices into the catalogue, not copies. Level data is skipped here because another tool
    // makes it.
    std::vector<size_t> todo;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].kind != Kind::Levels && (o.only.empty() || o.only.count(all[i].name))) todo.push_back(i);
    std::vector<std::string> bytes(all.size());
    if (!makeAll(all, todo, o.jobs, bytes)) return 1;

    // Built from the whole catalogue even under --only, so a partial run that includes the
    // manifest still writes the complete list.
    const std::string manifest = manifestText(all);
    const bool withManifest = o.only.empty() || o.only.count("manifest.txt");
    const int status = !o.outDir.empty() ? writeAll(o.outDir, all, todo, bytes, withManifest ? &manifest : nullptr)
                                         : checkAll(o.checkDir, all, todo, bytes, withManifest ? &manifest : nullptr);
    if (status != 0) return status;

    if (!o.wavDir.empty())
        if (int wrote = writeSamples(o.wavDir, all, todo)) return wrote;
    if (!o.sheetDir.empty()) {
        // The items point into all and bytes, so neither vector may change until the sheets are
        // drawn.
        std::vector<SheetItem> items;
        for (size_t i : todo)
            if (all[i].kind == Kind::Picture) items.push_back({&all[i], &bytes[i]});
        try {
            drawContactSheets(items, o.sheetDir);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quillor-assets: contact sheet: %s\n", e.what());
            return 1;
        }
    }
    return 0;
}
