// The game's sounds as samples (44.1 kHz mono, -1..1), made from their recipes: what the asset
// generator encodes to MP3 and what the web build plays without downloading a sound.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace sound_synth {

constexpr int kRate = 44100;
using Samples = std::vector<double>;

struct Recipe {
    std::string name;                  // the file the game plays, e.g. "main_bg.mp3"
    std::string role;                  // what it is heard for (the asset manifest's words)
    std::function<Samples()> make;     // the raw sound
    double rms = 0.28;                 // the loudness of its loudest 50 ms
};

// Every sound of the game, effects and the music loop, in the manifest's order.
const std::vector<Recipe>& recipes();

// The recipe's sound at its loudness, peaks rounded off.
Samples samples(const Recipe& recipe);

// 16-bit mono PCM in a RIFF/WAVE container.
std::string wavBytes(const Samples& samples);

}  // namespace sound_synth
