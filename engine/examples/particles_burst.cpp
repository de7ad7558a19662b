// Example: a particle burst defined in a property list, stopped, restarted and stepped frame
// by frame on the headless backend; prints the living particles, the same for the same seed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/headless/headless_backend.h"

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: %s [seed]\nSteps a 0.2 s particle burst and prints its particles every 6 frames.\n", argv[0]);
        return 0;
    }

    // Initialization
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), nullptr);
    // With no argument the seed is 1; text with no leading number parses to 0, which is then the
    // seed. Seeding comes before the burst is created, so the burst draws nothing from an unseeded
    // source.
    engine.random().seed(argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "quillor_example_particles";
    std::filesystem::create_directories(dir);
    engine.files().addSearchPath(dir.string());
    // An emission rate of 200 a second over 0.2 s comes to 40 particles, the same number as
    // maxParticles.
    eng::ValueMap def{{"maxParticles", eng::Value(40)}, {"particleLifespan", eng::Value(0.5)},
                      {"particleLifespanVariance", eng::Value(0.2)}, {"duration", eng::Value(0.2)},
                      {"angle", eng::Value(90)}, {"angleVariance", eng::Value(180)}, {"speed", eng::Value(150)},
                      {"gravityy", eng::Value(-300)}, {"emissionRate", eng::Value(200)},
                      {"textureFileName", eng::Value("spark.png")}};
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the burst is created from it.
    std::ofstream(dir / "burst.plist") << eng::writePlistXml(eng::Value(def));
    eng::Scene* scene = eng::Scene::create();
    engine.director().runWithScene(scene);
    eng::ParticleSystem* burst = eng::ParticleSystem::create("burst.plist");
    burst->setPosition(320, 568);
    scene->addChild(burst);
    burst->stopSystem();  // armed, silent until restarted
    burst->resetSystem();

    // Update
    for (int frame = 1; frame <= 48; ++frame) {
        // The burst is stepped directly by a fixed 1/60 s and the director runs no frames, so real
        // elapsed time does not affect the output.
        burst->update(1.0f / 60);
        if (frame % 6 == 0) {
            // Starting from 0 means the line prints 0 when no particle has fallen below y 0, or
            // when none is left.
            float lowest = 0;
            for (const eng::Particle& p : burst->particles()) lowest = std::min(lowest, p.pos.y);
            std::printf("frame %2d: %2zu particles, active %d, lowest y %.1f\n", frame, burst->particleCount(),
                        burst->isActive() ? 1 : 0, lowest);
        }
    }

    // De-Initialization
    std::filesystem::remove_all(dir);
    return 0;
}
