// Picture sizes and text metrics from real files: PNGs written here with libpng (and the web
// build's lossless WebP headers), the label
// font measured against FreeType's own scaled advances, and bad or missing files reported.
#include <gtest/gtest.h>
#include <png.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/engine.h"
#include "engine/headless/headless_backend.h"

namespace {

namespace fs = std::filesystem;

// An absolute path, so this font can be measured without a search path. The reference measurements
// open the same file.
const char* kFont = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";

// Writes a complete PNG with 8 bits per sample. The checks inside end only this helper when they
// fail, not the test that called it.
void writePng(const fs::path& path, unsigned w, unsigned h, int colorType) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so it must be set before the calls
    // that write.
    if (setjmp(png_jmpbuf(png))) FAIL() << "libpng failed writing " << path;
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Bytes per pixel: a 10 pixel wide RGBA row takes 40 bytes, while grey and palette pictures
    // use one byte per pixel.
    int channels = colorType == PNG_COLOR_TYPE_RGBA ? 4 : colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[2] = {{0, 0, 0}, {255, 200, 0}};
        png_set_PLTE(png, info, palette, 2);
    }
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(w) * channels);
    for (unsigned y = 0; y < h; ++y) {
        // The palette has two entries, so its pixels may only be 0 or 1, which gives a
        // checkerboard. The other types take any byte, and the cast keeps the low 8 bits of the
        // sum.
        for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<png_byte>(colorType == PNG_COLOR_TYPE_PALETTE ? (x + y) % 2 : x * 7 + y);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Gives each test an engine whose search path is a temporary directory, so files written to dir_
// can be asked for by bare name.
class MediaTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("quillor_media_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        engine_ = std::make_unique<eng::Engine>(std::make_unique<eng::HeadlessBackend>(), std::make_unique<eng::MemoryStore>());
        engine_->files().addSearchPath(dir_.string());
    }
    void TearDown() override {
        // The engine goes before the directory that its search path names.
        engine_.reset();
        fs::remove_all(dir_);
    }
    // Looks through all lines kept since the last clearLog, so a test must clear the log before
    // the step whose messages it wants to check.
    bool logMentions(const std::string& what) const {
        for (const eng::LogLine& l : eng::logLines())
            if (l.text.find(what) != std::string::npos) return true;
        return false;
    }
    fs::path dir_;
    std::unique_ptr<eng::Engine> engine_;
};

TEST_F(MediaTest, PictureSizesComeFromThePngHeader) {
    struct Case { const char* file; unsigned w, h; int type; };
    // The cases cover four colour types and lopsided sizes, so swapped width and height would
    // show: 3 x 300 must not come back as 300 x 3.
    for (Case c : {Case{"PA_Grid_Single_1_1.png", 1, 1, PNG_COLOR_TYPE_RGBA}, Case{"Splash_Bg.png", 640, 1136, PNG_COLOR_TYPE_RGB},
                   Case{"odd.png", 37, 5, PNG_COLOR_TYPE_GRAY}, Case{"palette.png", 3, 300, PNG_COLOR_TYPE_PALETTE}}) {
        writePng(dir_ / c.file, c.w, c.h, c.type);
        bool ok = false;
        EXPECT_EQ(eng::pictureSize(c.file, &ok), eng::Size(static_cast<float>(c.w), static_cast<float>(c.h))) << c.file;
        EXPECT_TRUE(ok) << c.file;
        // The same file by its full path must give the same size as by its bare name.
        EXPECT_EQ(eng::pictureSize((dir_ / c.file).string()), eng::Size(static_cast<float>(c.w), static_cast<float>(c.h)));
    }
}

// Files are looked at once per frame: a change shows from the next frame, and a new engine
// (a new session over the same directory) looks again at once.
TEST_F(MediaTest, AFileChangedOnDiskIsMeasuredAgainFromTheNextFrame) {
    writePng(dir_ / "Coin.png", 10, 20, PNG_COLOR_TYPE_RGBA);
    EXPECT_EQ(eng::pictureSize("Coin.png"), eng::Size(10, 20));
    writePng(dir_ / "Coin.png", 64, 48, PNG_COLOR_TYPE_RGBA);
    EXPECT_EQ(eng::pictureSize("Coin.png"), eng::Size(10, 20)) << "within a frame the first look holds";
    engine_->director().stepFrame();
    EXPECT_EQ(eng::pictureSize("Coin.png"), eng::Size(64, 48));

    writePng(dir_ / "Coin.png", 32, 16, PNG_COLOR_TYPE_RGBA);
    // The old engine must end before the next is built; assigning straight away would construct
    // the new one while the old one still lives. The search path goes with the old engine and has
    // to be added again.
    engine_.reset();
    engine_ = std::make_unique<eng::Engine>(std::make_unique<eng::HeadlessBackend>(), std::make_unique<eng::MemoryStore>());
    engine_->files().addSearchPath(dir_.string());
    EXPECT_EQ(eng::pictureSize("Coin.png"), eng::Size(32, 16)) << "a new engine looks again";

    // A font moved away is noticed the same way.
    std::filesystem::copy_file(kFont, dir_ / "Font.ttf");
    const float width = eng::textWidth("Font.ttf", 20, "Level");
    // A width of 0 is also what a missing font gives, so without this check the comparisons below
    // could pass without measuring anything.
    ASSERT_GT(width, 0);
    std::filesystem::rename(dir_ / "Font.ttf", dir_ / "moved.ttf");
    // The font has already moved, but within the frame the earlier look still holds; only after
    // stepFrame does the width drop to 0.
    EXPECT_EQ(eng::textWidth("Font.ttf", 20, "Level"), width);
    engine_->director().stepFrame();
    EXPECT_EQ(eng::textWidth("Font.ttf", 20, "Level"), 0);
}

TEST_F(MediaTest, BadPicturesMeasureZeroAndAreNamedInTheLog) {
    writePng(dir_ / "good.png", 8, 8, PNG_COLOR_TYPE_RGBA);
    // A valid file is read back whole as material for the damaged ones. Dropping its last 5 bytes
    // takes the 4 byte checksum and the final letter of the closing IEND chunk.
    std::ifstream in(dir_ / "good.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir_ / "text.png", std::ios::binary) << "this is not a picture";
    // 20 bytes are the 8 byte signature, the chunk's length and type at 4 bytes each, and the
    // width; the file ends before the height.
    std::ofstream(dir_ / "cut.png", std::ios::binary) << bytes.substr(0, 20);
    // Whole header, no end: the header alone must not pass for a whole picture.
    std::ofstream(dir_ / "cut_after_header.png", std::ios::binary) << bytes.substr(0, bytes.size() - 5);
    // Opening the stream creates the file even though nothing is written, so this must be told
    // apart from a file that is not there.
    std::ofstream(dir_ / "empty.png", std::ios::binary) << "";
    struct Case { const char* file; const char* reason; };
    for (Case c : {Case{"text.png", "not a PNG"}, Case{"cut.png", "damaged PNG"}, Case{"cut_after_header.png", "cut short"},
                   Case{"empty.png", "not a PNG"}, Case{"missing.png", "not found"}}) {
        eng::clearLog();
        // Starts as true, so the false expected below must have been written by pictureSize.
        bool ok = true;
        EXPECT_EQ(eng::pictureSize(c.file, &ok), eng::Size()) << c.file;
        EXPECT_FALSE(ok) << c.file;
        EXPECT_TRUE(logMentions(c.file)) << c.file;
        EXPECT_TRUE(logMentions(c.reason)) << c.file << " should say " << c.reason;
        // Cleared again so that a second line about the same file would be seen; the repeated
        // question must stay silent.
        eng::clearLog();
        eng::pictureSize(c.file);
        EXPECT_FALSE(logMentions(c.file)) << c.file << " is reported once, not every time";
    }
}

// A lossless WebP as the web build packs its pictures: the RIFF header, one VP8L chunk of
// `body` bytes (only its header is read for the size). `fourcc` and `signature` make bad ones.
std::string webpFile(unsigned w, unsigned h, const char* fourcc = "VP8L", unsigned char signature = 0x2f, size_t body = 40) {
    // RIFF stores its 32-bit numbers with the lowest byte first, whatever the byte order of the
    // machine.
    auto little = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // Width and height are stored less one in 14 bits each: 860 x 1400 becomes 859 in bits 0 to 13
    // and 1399 in bits 14 to 27. Both must lie between 1 and 16384, or they would spill into the
    // neighbouring fields.
    const uint32_t bits = (w - 1) | (h - 1) << 14 | 1u << 28;  // alpha used, version 0
    // The body counts the signature byte and the 4 bytes of size bits, so the default 40 leaves 35
    // bytes of filler. It must be at least 5, and an even value needs no RIFF padding byte.
    std::string chunk = std::string(1, static_cast<char>(signature)) + little(bits) + std::string(body - 5, '\x55');
    // The RIFF size covers what follows it: "WEBP", the chunk's name and the chunk's length make
    // 12 bytes, plus the body. A body of 40 gives 52 there and a file of 60 bytes.
    return "RIFF" + little(static_cast<uint32_t>(12 + chunk.size())) + "WEBP" + fourcc + little(static_cast<uint32_t>(chunk.size())) + chunk;
}

TEST_F(MediaTest, WebpPictureSizesComeFromTheirHeaderAndBadOnesAreNamed) {
    struct Good { const char* file; unsigned w, h; };
    // The files hold WebP data under .png names, so the format must be told from the content. A
    // width of 4096 is still accepted, while 5000 below is refused.
    for (Good c : {Good{"one.png", 1, 1}, Good{"splash.png", 860, 1400}, Good{"widest.png", 4096, 3}}) {
        std::ofstream(dir_ / c.file, std::ios::binary) << webpFile(c.w, c.h);
        bool ok = false;
        EXPECT_EQ(eng::pictureSize(c.file, &ok), eng::Size(static_cast<float>(c.w), static_cast<float>(c.h))) << c.file;
        EXPECT_TRUE(ok) << c.file;
    }
    const std::string good = webpFile(8, 8);
    std::ofstream(dir_ / "lossy.png", std::ios::binary) << webpFile(8, 8, "VP8 ");
    // The sizes in the headers still describe the full 60 bytes, but only 57 are there.
    std::ofstream(dir_ / "cut.png", std::ios::binary) << good.substr(0, good.size() - 3);
    // The RIFF header takes 12 bytes and the chunk header 8, so 22 bytes leave the signature and
    // just one of the 4 bytes that hold the size.
    std::ofstream(dir_ / "header_only.png", std::ios::binary) << good.substr(0, 22);
    std::ofstream(dir_ / "signature.png", std::ios::binary) << webpFile(8, 8, "VP8L", 0x2e);
    // 5000 fits in the 14 bits of the format, so the header itself is well formed and the refusal
    // comes from the engine's own limit.
    std::ofstream(dir_ / "huge.png", std::ios::binary) << webpFile(5000, 2);
    struct Bad { const char* file; const char* reason; };
    for (Bad c : {Bad{"lossy.png", "other than lossless"}, Bad{"cut.png", "sizes and the file's"}, Bad{"header_only.png", "cut short"},
                  Bad{"signature.png", "not a VP8L header"}, Bad{"huge.png", "too large: 5000 x 2"}}) {
        eng::clearLog();
        bool ok = true;
        EXPECT_EQ(eng::pictureSize(c.file, &ok), eng::Size()) << c.file;
        EXPECT_FALSE(ok) << c.file;
        EXPECT_TRUE(logMentions(c.file) && logMentions(c.reason)) << c.file << " should say " << c.reason;
    }
}

// FreeType's own scaled, unhinted advances at the size, summed with kerning: an independent
// path through the font (scaled metrics instead of font units) that must agree.
struct Reference {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // The results are not checked here: face stays null if the font cannot be opened, so a test
    // must check it before measuring.
    explicit Reference(const char* path) {
        FT_Init_FreeType(&lib);
        FT_New_Face(lib, path, 0, &face);
    }
    ~Reference() {
        // The face belongs to the library and must be released before it.
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    double width(const std::u32string& text, float size) {
        // FreeType takes the size in 64ths of a point, so 55.5 becomes 3552. At 72 dots per inch a
        // point is one pixel, which makes the result comparable with the engine's units; the width
        // of 0 means the same as the height.
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72);
        double w = 0;
        // Glyph 0 stands for no predecessor, so the first character gets no kerning.
        FT_UInt prev = 0;
        for (char32_t c : text) {
            FT_UInt g = FT_Get_Char_Index(face, c);
            FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING);
            // This advance is a 16.16 fixed-point number, hence the division by 65536; the kerning
            // below comes in 64ths.
            w += face->glyph->linearHoriAdvance / 65536.0;
            FT_Vector k{};
            if (prev && FT_HAS_KERNING(face) && FT_Get_Kerning(face, prev, g, FT_KERNING_UNFITTED, &k) == 0) w += k.x / 64.0;
            prev = g;
        }
        return w;
    }
    double lineHeight(float size) {
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72);
        return face->size->metrics.height / 64.0;
    }
};

TEST_F(MediaTest, LabelWidthsFromARealFont) {
    ASSERT_TRUE(fs::exists(kFont)) << "scripts/setup.sh installs fonts-comfortaa";
    Reference ref(kFont);
    ASSERT_NE(ref.face, nullptr);
    // Each text is given twice, as UTF-8 for the engine and as code points for the reference, and
    // the two must be kept the same: the bytes c3 bc are U+00FC.
    struct Case { const char* utf8; std::u32string text; float size; };
    for (const Case& c : {Case{"Level 12", U"Level 12", 40}, Case{"WWWW", U"WWWW", 24}, Case{"iiii", U"iiii", 24},
                          Case{"Coins: 1,250", U"Coins: 1,250", 55.5f}, Case{"Stufe \xc3\xbc", U"Stufe \u00fc", 30},
                          Case{"AV To", U"AV To", 64}, Case{"", U"", 40}}) {
        // The tolerance grows with the text: 8 characters allow 0.45, and the empty string still
        // allows 0.05.
        double expected = ref.width(c.text, c.size);
        // Rounding of the reference's 26.6 kerning values: a few hundredths of a unit per pair.
        EXPECT_NEAR(eng::textWidth(kFont, c.size, c.utf8), expected, 0.05 * (c.text.size() + 1)) << c.utf8 << " at " << c.size;
    }
    // Four wide letters against four narrow ones shows that real advances are used and not one
    // width per character.
    EXPECT_GT(eng::textWidth(kFont, 24, "WWWW"), 2 * eng::textWidth(kFont, 24, "iiii"));
    // Doubling the size must double the width almost exactly, which would fail if advances were
    // rounded to whole pixels at each size.
    EXPECT_NEAR(eng::textWidth(kFont, 80, "Level 12"), 2 * eng::textWidth(kFont, 40, "Level 12"), 1e-3);
    EXPECT_FLOAT_EQ(eng::textWidth(kFont, 40, "ab\nLevel 12\nc"), eng::textWidth(kFont, 40, "Level 12"))
        << "several lines measure as the widest";
    // FreeType may round its scaled line height to whole pixels, so the two may differ by up to
    // one unit.
    EXPECT_NEAR(eng::lineHeight(kFont, 40), ref.lineHeight(40), 1.0);
    EXPECT_GT(eng::lineHeight(kFont, 40), 40 * 0.9);
}

// The known font is copied under another name, so a bare name found through the search path must
// measure exactly as the full path does.
TEST_F(MediaTest, FontsAreFoundThroughTheSearchPaths) {
    fs::copy_file(kFont, dir_ / "POETSENONE.ttf");
    EXPECT_FLOAT_EQ(eng::textWidth("POETSENONE.ttf", 40, "Play"), eng::textWidth(kFont, 40, "Play"));
    EXPECT_FLOAT_EQ(eng::lineHeight("POETSENONE.ttf", 40), eng::lineHeight(kFont, 40));
}

TEST_F(MediaTest, BrokenTextAndMissingFontsDoNotCrash) {
    // The byte ff cannot occur in UTF-8, and c3 opens a two byte sequence that ends there. The
    // text must still measure wider than "a" alone, so the broken bytes are not simply dropped.
    EXPECT_GT(eng::textWidth(kFont, 40, std::string("a\xff\xc3", 3)), eng::textWidth(kFont, 40, "a"));
    EXPECT_GT(eng::textWidth(kFont, 40, "\xe2\x82"), 0.0f) << "a cut sequence measures as a replacement glyph";
    eng::clearLog();
    EXPECT_EQ(eng::textWidth("Nothing.ttf", 40, "abc"), 0.0f);
    EXPECT_EQ(eng::lineHeight("Nothing.ttf", 40), 0.0f);
    EXPECT_TRUE(logMentions("Nothing.ttf"));
    // Unlike the missing font, this file is found but cannot be read as a font; it must give the
    // same 0 and also be named in the log.
    std::ofstream(dir_ / "Fake.ttf") << "not a font";
    EXPECT_EQ(eng::textWidth("Fake.ttf", 40, "abc"), 0.0f);
    EXPECT_TRUE(logMentions("Fake.ttf"));
}

// Text widths take each glyph's advance from the font's metrics table: for every glyph of the
// fonts the game measures with, that is the advance of the glyph loaded whole.
TEST(FontAdvances, FromTheMetricsTableAreTheLoadedGlyphs) {
    for (const std::string& font : {std::string(kFont), std::string(QUILLOR_ASSETS_DIR) + "/POETSENONE.ttf"}) {
        if (!fs::exists(font)) continue;  // the game font is made by the asset tools
        FT_Library lib = nullptr;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&lib), 0);
        ASSERT_EQ(FT_New_Face(lib, font.c_str(), 0, &face), 0) << font;
        // Without scaling, both calls give whole font units, so the advances can be compared for
        // equality with no tolerance.
        const FT_Int32 flags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
        // Walks the glyph numbers and not characters, which also reaches glyphs that no single
        // character maps to.
        for (FT_Long g = 0; g < face->num_glyphs; ++g) {
            // Starts at -1 so that a call that succeeded without setting it would not pass for a
            // glyph of width 0.
            FT_Fixed fast = -1;
            ASSERT_EQ(FT_Get_Advance(face, static_cast<FT_UInt>(g), flags, &fast), 0) << font << " glyph " << g;
            ASSERT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(g), flags), 0) << font << " glyph " << g;
            EXPECT_EQ(fast, face->glyph->advance.x) << font << " glyph " << g;
        }
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
}

TEST_F(MediaTest, TheGameFontMeasures) {
    fs::path font = fs::path(QUILLOR_ASSETS_DIR) / "POETSENONE.ttf";
    if (!fs::exists(font)) GTEST_SKIP() << "the game font is made by the asset tools; not built yet";
    // The fixture's search path holds only the temporary directory, so the assets have to be added
    // here.
    engine_->files().addSearchPath(QUILLOR_ASSETS_DIR);
    float w = eng::textWidth("POETSENONE.ttf", 40, "Level 12");
    // The bounds are wide on purpose: 100 to 400 for 8 characters is 12.5 to 50 each at size 40,
    // which catches a wrong scale without fixing the font's exact metrics.
    EXPECT_GT(w, 100.0f);
    EXPECT_LT(w, 400.0f);
    EXPECT_GT(eng::lineHeight("POETSENONE.ttf", 40), 30.0f);
}

}  // namespace
