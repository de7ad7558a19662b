// The game's sounds as samples: oscillators, envelopes, noise and simple filters, each sound
// scaled to its loudness. The asset generator encodes them to MP3; the web build makes them in
// the browser (platform/web/sound_core.cpp), so a phone downloads the recipe, not the sound.
#include "tools/assets/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sound_synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
using Buffer = Samples;

double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

struct Noise {
    uint32_t s = 22222;
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s / 4294967296.0) * 2.0 - 1.0;
    }
};

// Attack / decay envelope: linear attack, exponential decay to silence.
double env(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Adds v at sample `at`; past the end a looping sound wraps round to its start. False once past
// the end of a sound that does not loop.
bool mix(Buffer& b, size_t at, double v, bool wrap) {
    if (at >= b.size()) {
        if (!wrap) return false;
        at %= b.size();
    }
    b[at] += v;
    return true;
}

// Adds a tone whose frequency glides from f0 to f1 over its length; `shape` 0 sine,
// 1 triangle, 2 soft square, 3 saw; `wrap` adds past the end onto the start (loops).
struct Tone {
    double start = 0, length = 0.2, f0 = 440, f1 = 440, gain = 0.5;
    double attack = 0.005, decay = 0.1;
    int shape = 0;
    double vibrato = 0, vibratoHz = 5;
};

double wave(int shape, double phase) {
    double p = phase - std::floor(phase);
    switch (shape) {
        case 1: return 4 * std::fabs(p - 0.5) - 1;
        case 2: return std::tanh(std::sin(2 * kPi * p) * 3.0) * 0.8;
        case 3: return 2 * p - 1;
        default: return std::sin(2 * kPi * p);
    }
}

void addTone(Buffer& b, const Tone& t, bool wrap = false) {
    size_t n = static_cast<size_t>(t.length * kRate);
    size_t s0 = static_cast<size_t>(t.start * kRate);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double tt = double(i) / kRate;
        double k = double(i) / n;
        double f = t.f0 * std::pow(t.f1 / t.f0, k);
        if (t.vibrato > 0) f *= 1 + t.vibrato * std::sin(2 * kPi * t.vibratoHz * tt);
        phase += f / kRate;
        // A short release at the very end avoids clicks when the length cuts the decay.
        double tail = std::min(1.0, (n - i) / (0.004 * kRate));
        double v = wave(t.shape, phase) * env(tt, t.attack, t.decay) * t.gain * tail;
        if (!mix(b, s0 + i, v, wrap)) break;
    }
}

// Noise burst through a one-pole low-pass whose cutoff glides from c0 to c1 (Hz).
void addNoise(Buffer& b, double start, double length, double gain, double attack, double decay, double c0,
              double c1, uint32_t seed, bool highpass = false, bool wrap = false) {
    Noise nz{seed};
    size_t n = static_cast<size_t>(length * kRate), s0 = static_cast<size_t>(start * kRate);
    double lp = 0;
    for (size_t i = 0; i < n; ++i) {
        double k = double(i) / n;
        double cut = c0 * std::pow(c1 / c0, k);
        double a = 1 - std::exp(-2 * kPi * cut / kRate);
        double x = nz.next();
        lp += a * (x - lp);
        double v = (highpass ? x - lp : lp) * env(double(i) / kRate, attack, decay) * gain;
        v *= std::min(1.0, (n - i) / (0.004 * kRate));
        if (!mix(b, s0 + i, v, wrap)) break;
    }
}

// Two-operator bell: a sine carrier with a decaying inharmonic modulator.
void addBell(Buffer& b, double start, double hz, double length, double gain, double ratio = 3.5,
             double index = 2.0, bool wrap = false) {
    size_t n = static_cast<size_t>(length * kRate), s0 = static_cast<size_t>(start * kRate);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double e = env(t, 0.002, length / 4);
        double m = std::sin(2 * kPi * hz * ratio * t) * index * e;
        double v = std::sin(2 * kPi * hz * t + m) * e * gain;
        v *= std::min(1.0, (n - i) / (0.004 * kRate));
        if (!mix(b, s0 + i, v, wrap)) break;
    }
}

Buffer silence(double seconds) { return Buffer(static_cast<size_t>(seconds * kRate), 0.0); }

// Scales the sound so its loudest 50 ms window has the given RMS, then rounds off peaks.
void normalise(Buffer& b, double targetRms) {
    size_t win = kRate / 20;
    double best = 0;
    for (size_t s = 0; s + win <= b.size(); s += win / 2) {
        double sum = 0;
        for (size_t i = s; i < s + win; ++i) sum += b[i] * b[i];
        best = std::max(best, std::sqrt(sum / win));
    }
    if (best <= 0) return;
    double g = targetRms / best;
    for (double& v : b) v = std::tanh(v * g * 1.1) / 1.1;
}

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(std::string& s, uint16_t v) {
    for (int i = 0; i < 2; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// 16-bit mono PCM in a RIFF/WAVE container, the input lame reads most plainly.
std::string wavBytesOf(const Buffer& b) {
    std::string w = "RIFF";
    uint32_t data = static_cast<uint32_t>(b.size() * 2);
    put32(w, 36 + data);
    w += "WAVEfmt ";
    put32(w, 16);
    put16(w, 1);
    put16(w, 1);
    put32(w, kRate);
    put32(w, kRate * 2);
    put16(w, 2);
    put16(w, 16);
    w += "data";
    put32(w, data);
    for (double v : b) put16(w, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0))));
    return w;
}
// ---- the effects -------------------------------------------------------------------------

Buffer buttonTap() {
    Buffer b = silence(0.12);
    addTone(b, {0, 0.1, 1100, 620, 0.6, 0.002, 0.03, 0});
    addNoise(b, 0, 0.02, 0.3, 0.001, 0.005, 4000, 2000, 3, true);
    return b;
}

Buffer popupOpen() {
    Buffer b = silence(0.32);
    addTone(b, {0, 0.26, 380, 980, 0.5, 0.02, 0.12, 1});
    addTone(b, {0.05, 0.24, 760, 1960, 0.18, 0.02, 0.1, 0});
    addNoise(b, 0, 0.25, 0.25, 0.12, 0.08, 600, 5000, 5);
    return b;
}

Buffer popupClose() {
    Buffer b = silence(0.28);
    addTone(b, {0, 0.24, 900, 330, 0.5, 0.005, 0.09, 1});
    addNoise(b, 0, 0.2, 0.2, 0.01, 0.06, 4000, 500, 7);
    return b;
}

Buffer crushing() {
    Buffer b = silence(0.45);
    // A chopping thump, then grinding noise that flutters like blades.
    addTone(b, {0, 0.18, 160, 55, 0.8, 0.002, 0.06, 0});
    Buffer grind = silence(0.45);
    addNoise(grind, 0.01, 0.4, 0.9, 0.01, 0.14, 2500, 700, 11);
    for (size_t i = 0; i < grind.size(); ++i) {
        double t = double(i) / kRate;
        b[i] += grind[i] * (0.55 + 0.45 * std::sin(2 * kPi * 38 * t));
    }
    addTone(b, {0.02, 0.16, 1900, 1500, 0.12, 0.002, 0.05, 3});
    return b;
}

Buffer machineRun() {
    // The Box Eater's saw: a buzzing motor with a whine that spins up.
    Buffer b = silence(1.6);
    addTone(b, {0, 1.6, 70, 120, 0.35, 0.08, 3.0, 3, 0.02, 7});
    addTone(b, {0, 1.6, 600, 1400, 0.12, 0.2, 3.0, 1, 0.01, 11});
    addNoise(b, 0, 1.6, 0.3, 0.1, 3.0, 1800, 3200, 13);
    return b;
}

Buffer chainBreak() {
    Buffer b = silence(0.6);
    double at[4] = {0, 0.06, 0.13, 0.21};
    double hz[4] = {1800, 2350, 2050, 2700};
    for (int i = 0; i < 4; ++i) addBell(b, at[i], hz[i], 0.35, 0.35 - i * 0.05, 2.76, 1.6);
    addNoise(b, 0, 0.08, 0.35, 0.001, 0.02, 6000, 3000, 17, true);
    return b;
}

Buffer bomb() {
    Buffer b = silence(1.1);
    addTone(b, {0, 0.6, 110, 38, 1.0, 0.003, 0.22, 0});
    addNoise(b, 0, 1.1, 1.0, 0.004, 0.3, 3000, 120, 19);
    // A squelch for the jelly.
    addTone(b, {0, 0.2, 500, 180, 0.3, 0.005, 0.06, 2});
    return b;
}

Buffer coinsFly() {
    Buffer b = silence(0.8);
    int notes[8] = {84, 88, 91, 96, 88, 91, 96, 100};
    for (int i = 0; i < 8; ++i) addBell(b, i * 0.06, noteHz(notes[i]), 0.3, 0.22, 2.0, 0.8);
    addNoise(b, 0, 0.6, 0.12, 0.2, 0.15, 3000, 9000, 23, true);
    return b;
}

Buffer coinCollect() {
    Buffer b = silence(0.5);
    addBell(b, 0, noteHz(83), 0.12, 0.4, 2.0, 1.0);
    addBell(b, 0.08, noteHz(88), 0.4, 0.45, 2.0, 1.0);
    return b;
}

Buffer sparkle(int root, uint32_t seed) {
    Buffer b = silence(0.7);
    int steps[6] = {0, 4, 7, 12, 16, 19};
    for (int i = 0; i < 6; ++i) addBell(b, i * 0.045, noteHz(root + steps[i]), 0.35, 0.22, 3.0, 0.7);
    addNoise(b, 0, 0.6, 0.15, 0.05, 0.2, 5000, 12000, seed, true);
    return b;
}

Buffer eaterStart() {
    Buffer b = sparkle(72, 29);
    addTone(b, {0, 0.5, 90, 240, 0.3, 0.05, 0.25, 3});
    return b;
}

Buffer levelComplete() {
    Buffer b = silence(2.0);
    int arp[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        addTone(b, {i * 0.12, 0.35, noteHz(arp[i]), noteHz(arp[i]), 0.35, 0.005, 0.18, 1});
        addTone(b, {i * 0.12, 0.35, noteHz(arp[i] + 12), noteHz(arp[i] + 12), 0.08, 0.005, 0.12, 2});
    }
    int chord[4] = {72, 76, 79, 84};
    for (int n : chord) addTone(b, {0.5, 1.5, noteHz(n), noteHz(n), 0.2, 0.01, 0.5, 1, 0.004, 5.5});
    addTone(b, {0.5, 1.5, noteHz(48), noteHz(48), 0.35, 0.01, 0.5, 0});
    for (int i = 0; i < 6; ++i) addBell(b, 0.5 + i * 0.08, noteHz(96 + (i % 3) * 4), 0.4, 0.1, 2.0, 0.6);
    return b;
}

Buffer levelFailed() {
    Buffer b = silence(1.7);
    int notes[4] = {67, 66, 65, 64};
    for (int i = 0; i < 4; ++i) {
        double len = i == 3 ? 0.9 : 0.3;
        addTone(b, {i * 0.3, len, noteHz(notes[i]), noteHz(notes[i]) * (i == 3 ? 0.97 : 1.0), 0.4, 0.02,
                    i == 3 ? 0.5 : 0.25, 2, i == 3 ? 0.012 : 0.0, 6});
        addTone(b, {i * 0.3, len, noteHz(notes[i] - 12), noteHz(notes[i] - 12), 0.2, 0.02, 0.3, 1});
    }
    return b;
}

Buffer robotBump() {
    Buffer b = silence(0.35);
    addTone(b, {0, 0.28, 520, 260, 0.4, 0.003, 0.1, 2, 0.06, 30});
    addTone(b, {0, 0.12, 140, 90, 0.5, 0.002, 0.05, 0});
    addBell(b, 0.03, 1320, 0.2, 0.15, 1.41, 2.5);
    return b;
}

// ---- the music ---------------------------------------------------------------------------

Buffer music() {
    // 120 beats per minute, 32 bars of 4/4: exactly 64 s. An A part (C G Am F) with its melody,
    // then a B part (Am F C G) with an answering melody, each opening with bars of
    // accompaniment only. Every voice is written round the loop (tails past the end sound at
    // its start), and the pad and bass are held across every bar line, so the join is as
    // loud as any other beat and continuous in sample value: the loop has no seam to hear.
    const double beat = 0.5;
    const int bars = 32;
    Buffer b = silence(bars * 4 * beat);
    struct Part {
        int roots[4];
        int chords[4][3];
        int melody[4][8];  // two bars per phrase, 8 eighth-notes a bar, 0 = rest
    };
    const Part parts[2] = {
        {{48, 43, 45, 41},
         {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}},
         {{76, 0, 79, 76, 74, 72, 74, 0}, {74, 0, 79, 74, 71, 0, 67, 0}, {72, 0, 76, 72, 71, 69, 71, 72},
          {69, 0, 72, 77, 76, 0, 72, 0}}},
        {{45, 41, 48, 43},
         {{57, 60, 64}, {57, 60, 65}, {60, 64, 67}, {59, 62, 67}},
         {{69, 72, 76, 0, 74, 72, 69, 0}, {72, 0, 77, 76, 74, 0, 72, 0}, {76, 0, 79, 0, 77, 76, 74, 72},
          {74, 0, 71, 74, 79, 0, 74, 0}}},
    };
    for (int bar = 0; bar < bars; ++bar) {
        const Part& part = parts[bar / 16];
        const int inPart = bar % 16, c = bar % 4;
        const double t0 = bar * 4 * beat;
        // Bass: root on beats 1 and 3, fifth on 2 and 4, each held into the next.
        for (int k = 0; k < 4; ++k) {
            int n = part.roots[c] + (k % 2 ? 7 : 0);
            addTone(b, {t0 + k * beat, beat * 1.15, noteHz(n), noteHz(n), 0.3, 0.02, 0.6, 1}, true);
        }
        // Pad: soft triangle chord that swells in and rings over the next bar line.
        for (int n : part.chords[c])
            addTone(b, {t0, 4 * beat + 0.6, noteHz(n), noteHz(n), 0.06, 0.3, 3.0, 1, 0.003, 4}, true);
        // Plucked arpeggio on eighths.
        for (int k = 0; k < 8; ++k) {
            int n = part.chords[c][k % 3] + 12;
            addBell(b, t0 + k * beat / 2, noteHz(n), 0.4, 0.07, 2.0, 0.5, true);
        }
        // Melody on bars 4..13 of each part, the last two of them an octave up.
        if (inPart >= 4 && inPart < 14) {
            for (int k = 0; k < 8; ++k) {
                int n = part.melody[c][k];
                if (!n) continue;
                if (inPart >= 12) n += 12;
                addTone(b, {t0 + k * beat / 2, beat * 0.7, noteHz(n), noteHz(n), 0.16, 0.01, 0.22, 2, 0.004, 5},
                        true);
            }
        }
        // Drums: soft kick on 1 and 3, a tick on every off-beat, a snap on 2 and 4 from bar 2.
        for (int k = 0; k < 4; ++k) {
            double t = t0 + k * beat;
            if (k % 2 == 0) addTone(b, {t, 0.2, 120, 45, 0.5, 0.002, 0.07, 0}, true);
            else if (inPart >= 2) addNoise(b, t, 0.12, 0.22, 0.001, 0.04, 2500, 1800, 31 + bar * 4 + k, false, true);
            addNoise(b, t + beat / 2, 0.04, 0.1, 0.001, 0.012, 7000, 7000, 41 + bar * 4 + k, true, true);
        }
    }
    return b;
}

}  // namespace

const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> kRecipes = {
        {"main_bg.mp3", "background music, a seamless 64 s loop (the game plays it at volume 0.12)", music, 0.36},
        {"button_common.mp3", "button tap", buttonTap},
        {"Popup_Open.mp3", "popup or shop opens", popupOpen},
        {"Popup_Close.mp3", "popup closes, reward taken or refused", popupClose},
        {"Crushing_Sound.mp3", "a cutter cuts a block", crushing},
        {"Machine_Sound.mp3", "the Box Eater's saw runs", machineRun},
        {"Chain_Brocken.mp3", "a chain breaks", chainBreak},
        {"Bomb_Sound.mp3", "the Jelly Bomb explodes", bomb},
        {"Coin_Go_Effets.mp3", "coins fly", coinsFly},
        {"buy_dressup_coin.mp3", "coins or moves arrive", coinCollect},
        {"Hint_Use_Sound.mp3", "Jelly Bomb bought and armed", [] { return sparkle(79, 37); }},
        {"hint1.mp3", "Box Eater bought and armed", eaterStart},
        {"level_complete.mp3", "level complete fanfare", levelComplete},
        {"Level_Failed.mp3", "out of moves", levelFailed},
        {"Roboat_Sound.mp3", "a block bounces off a robot", robotBump},
    };
    return kRecipes;
}

Samples samples(const Recipe& r) {
    Buffer b = r.make();
    normalise(b, r.rms);
    return b;
}

std::string wavBytes(const Samples& s) { return wavBytesOf(s); }

}  // namespace sound_synth
