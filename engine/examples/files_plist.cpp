// Example: a level-shaped property list written with the reproducible writer, read back through
// the search paths, and a cut-short copy read to show the error a reader gets.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/headless/headless_backend.h"

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: %s\nWrites a small level file, reads it back, then reads a truncated copy.\n", argv[0]);
        return 0;
    }

    // Initialization
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), nullptr);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "quillor_example_files";
    std::filesystem::create_directories(dir);
    engine.files().addSearchPath(dir.string());
    eng::ValueMap colours{{"Color_1", eng::Value(3)}, {"Color_2", eng::Value(5)}};
    eng::ValueMap level{{"Total_Moves", eng::Value(12)}, {"Square_Scale", eng::Value(0.85)},
                        {"Is_Lock_View", eng::Value(false)}, {"Box_Color", eng::Value(colours)}};
    std::string text = eng::writePlistXml(eng::Value(eng::ValueMap{{"Main_Level_1", eng::Value(level)}}));
    std::ofstream(dir / "levels.plist") << text;
    std::ofstream(dir / "cut.plist") << text.substr(0, text.size() / 2);

    // Update: read both through the search paths
    eng::ValueMap root = engine.files().getValueMapFromFile("levels.plist");
    const eng::ValueMap& one = root[eng::format("Main_Level_%d", 1)].asValueMap();
    std::printf("Total_Moves %d, Square_Scale %.2f, %zu box colours\n", one.at("Total_Moves").asInt(),
                one.at("Square_Scale").asFloat(), one.at("Box_Color").asValueMap().size());
    eng::PlistResult cut = engine.files().readPlist("cut.plist");
    std::printf("cut copy: %s\n", cut.ok() ? "read (unexpected)" : cut.error.c_str());

    // De-Initialization
    std::filesystem::remove_all(dir);
    return cut.ok() ? 1 : 0;
}
