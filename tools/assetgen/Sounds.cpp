#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "AssetGen.h"
#include "ImaAdpcm.h"

namespace assetgen {

namespace {

constexpr int kRate = 22050;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

// A mono buffer with the few tools the effects need.
struct Sound {
    // Samples may go beyond -1 to 1 while layers pile up; writeWav brings them back into range.
    std::vector<float> s;
    explicit Sound(float seconds) : s(static_cast<size_t>(seconds * kRate), 0.0f) {}
    float time(size_t i) const { return static_cast<float>(i) / kRate; }
    float length() const { return static_cast<float>(s.size()) / kRate; }
};

// Phase-accumulating oscillator so that pitch sweeps stay continuous.
template <class FreqFn, class WaveFn>
void tone(Sound& out, float start, float dur, float gain, FreqFn freq, WaveFn wave, float attack, float decay) {
    double phase = 0;
    size_t a = static_cast<size_t>(start * kRate);
    // A note running past the end of the buffer is cut there, yet its sweep is still timed by the
    // full dur.
    size_t n = std::min(out.s.size(), a + static_cast<size_t>(dur * kRate));
    for (size_t i = a; i < n; ++i) {
        float t = static_cast<float>(i - a) / kRate;
        // The decay runs from the start of the note, alongside the attack, and leaves 37% after
        // `decay` seconds. The floor on attack prevents 0 / 0 at the first sample.
        float env = std::min(1.0f, t / std::max(attack, 1e-4f)) * std::exp(-t / decay);
        out.s[i] += gain * env * wave(static_cast<float>(phase));
        phase += freq(t / dur) / kRate;
        // Keeping only the fraction leaves the phase precise in long notes and within the 0 to 1
        // the wave functions expect.
        phase -= std::floor(phase);
    }
}

float sine(float p) { return std::sin(kTau * p); }
// At 0.6 its average power is close to that of the full-height sine and triangle, so similar gains
// sound comparable.
float square(float p) { return p < 0.5f ? 0.6f : -0.6f; }
float saw(float p) { return 2 * p - 1; }
float triangle(float p) { return 4 * std::abs(p - 0.5f) - 1; }

// Noise through a one-pole low-pass: `cutoff` 0..1 of the band.
void noise(Sound& out, float start, float dur, float gain, float cutoff, float decay, std::uint32_t seed,
           float attack = 0.002f) {
    // Unlike in tone, attack is divided by directly and must be above zero.
    Noise n(seed);
    float y = 0;
    size_t a = static_cast<size_t>(start * kRate);
    size_t end = std::min(out.s.size(), a + static_cast<size_t>(dur * kRate));
    for (size_t i = a; i < end; ++i) {
        float t = static_cast<float>(i - a) / kRate;
        // Each sample moves y by the fraction `cutoff` towards the new random value: 1 passes the
        // noise unchanged, while 0.05 follows slowly and leaves a dull, much quieter rumble.
        y += cutoff * (n.signedUnit() - y);
        float env = std::min(1.0f, t / attack) * std::exp(-t / decay);
        out.s[i] += gain * env * y;
    }
}

// Short effects stay PCM; the music and the crates' long sounds are IMA ADPCM, a quarter
// the size, which matters most for the browser's first load.
enum class Encoding { kPcm, kAdpcm };

void writeWav(const std::filesystem::path& path, Sound sound, Encoding encoding) {
    // Normalise, and fade the last 5 ms so nothing clicks.
    float peak = 1e-6f;
    for (float v : sound.s) peak = std::max(peak, std::abs(v));
    size_t fade = std::min(sound.s.size(), static_cast<size_t>(0.005f * kRate));
    for (size_t i = 0; i < fade; ++i) sound.s[sound.s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);

    std::vector<std::int16_t> pcm(sound.s.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(sound.s[i] / peak * 0.85f, -1.0f, 1.0f) * 32767));

    std::vector<std::uint8_t> data;
    if (encoding == Encoding::kAdpcm) {
        data = encodeImaAdpcm(pcm);
    } else {
        for (std::int16_t v : pcm) {
            data.push_back(static_cast<std::uint8_t>(v));
            data.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
        }
    }
    auto dataBytes = static_cast<std::uint32_t>(data.size());
    std::vector<std::uint8_t> bytes;
    auto put = [&](const char* tag) {
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(tag[k]));
    };
    auto u32 = [&](std::uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    auto u16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    put("RIFF");
    u32(0);  // the RIFF size, once the chunks are written
    put("WAVE");
    put("fmt ");
    if (encoding == Encoding::kAdpcm) {
        u32(20);
        u16(0x11);  // IMA ADPCM
        u16(1);     // mono
        u32(kRate);
        u32(static_cast<std::uint32_t>(kRate) * kAdpcmBlockAlign / kAdpcmSamplesPerBlock);
        u16(kAdpcmBlockAlign);
        u16(4);
        u16(2);
        u16(kAdpcmSamplesPerBlock);
        put("fact");
        u32(4);
        u32(static_cast<std::uint32_t>(pcm.size()));  // the samples before the last block's padding
    } else {
        u32(16);
        u16(1);  // PCM
        u16(1);  // mono
        u32(kRate);
        u32(kRate * 2);
        u16(2);
        u16(16);
    }
    put("data");
    u32(dataBytes);
    bytes.insert(bytes.end(), data.begin(), data.end());
    const auto riff = static_cast<std::uint32_t>(bytes.size() - 8);
    for (int k = 0; k < 4; ++k) bytes[4 + k] = static_cast<std::uint8_t>(riff >> (8 * k));

    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();  // the last buffer's write fails only here
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

Sound bite() {
    Sound s(0.28f);
    noise(s, 0, 0.28f, 1.0f, 0.5f, 0.05f, 101);  // the crunch
    noise(s, 0.06f, 0.2f, 0.7f, 0.25f, 0.04f, 102);
    tone(s, 0, 0.2f, 0.5f, [](float t) { return 180 - 90 * t; }, square, 0.002f, 0.05f);
    return s;
}

Sound hit() {
    Sound s(0.18f);
    tone(s, 0, 0.18f, 1.0f, [](float t) { return 130 - 70 * t; }, sine, 0.001f, 0.06f);
    noise(s, 0, 0.08f, 0.6f, 0.3f, 0.02f, 201);
    return s;
}

// A bright crack that dies quickly lies over a dull rumble with more than twice the decay, so the
// tail darkens.
Sound shot() {
    Sound s(0.35f);
    noise(s, 0, 0.35f, 1.0f, 0.9f, 0.05f, 301, 0.0005f);
    noise(s, 0, 0.35f, 0.6f, 0.08f, 0.12f, 302, 0.0005f);
    tone(s, 0, 0.15f, 0.6f, [](float t) { return 90 - 40 * t; }, sine, 0.0005f, 0.05f);
    return s;
}

Sound coin() {
    Sound s(0.35f);
    tone(s, 0, 0.08f, 0.6f, [](float) { return 988.0f; }, square, 0.002f, 0.2f);
    // Starts 10 ms before the first note stops. That note is still at about two thirds of its
    // level when cut, and the overlap covers the break.
    tone(s, 0.07f, 0.28f, 0.6f, [](float) { return 1319.0f; }, square, 0.002f, 0.12f);
    return s;
}

Sound death() {
    Sound s(0.8f);
    // Slides from 260 down to 70 Hz, with nine wobbles of 12 Hz either way spread over the whole
    // note.
    tone(s, 0, 0.8f, 1.0f, [](float t) { return 260 - 190 * t + 12 * std::sin(kTau * 9 * t); }, saw, 0.02f, 0.4f);
    noise(s, 0, 0.8f, 0.35f, 0.15f, 0.3f, 501);
    return s;
}

Sound recruit() {
    Sound s(0.5f);
    const float notes[3] = {392, 523, 659};
    for (int i = 0; i < 3; ++i)
        tone(s, 0.1f * static_cast<float>(i), 0.25f, 0.6f, [f = notes[i]](float) { return f; }, triangle, 0.003f, 0.1f);
    tone(s, 0, 0.5f, 0.25f, [](float t) { return 110 + 30 * t; }, saw, 0.05f, 0.3f);  // the groan behind it
    return s;
}

Sound button() {
    Sound s(0.1f);
    tone(s, 0, 0.1f, 0.8f, [](float t) { return 1500 - 600 * t; }, sine, 0.001f, 0.025f);
    noise(s, 0, 0.01f, 0.2f, 0.8f, 0.003f, 801);
    return s;
}

Sound win() {
    Sound s(1.0f);
    const float notes[4] = {523, 659, 784, 1047};
    for (int i = 0; i < 4; ++i) {
        float start = 0.12f * static_cast<float>(i);
        // The last note fills the rest of the buffer, 1.0 - 0.36 = 0.64 s. The others last 0.2 s
        // but start 0.12 s apart, so they ring into each other.
        float len = i == 3 ? 1.0f - start : 0.2f;
        tone(s, start, len, 0.5f, [f = notes[i]](float) { return f; }, square, 0.004f, i == 3 ? 0.3f : 0.12f);
        tone(s, start, len, 0.3f, [f = notes[i]](float) { return f * 2; }, sine, 0.004f, i == 3 ? 0.25f : 0.1f);
    }
    return s;
}

Sound lose() {
    Sound s(1.0f);
    const float notes[4] = {392, 349, 311, 262};
    for (int i = 0; i < 4; ++i) {
        float start = 0.2f * static_cast<float>(i);
        float len = i == 3 ? 1.0f - start : 0.22f;
        tone(s, start, len, 0.6f,
             [f = notes[i], last = i == 3](float t) { return last ? f * (1 - 0.06f * t) : f; }, triangle, 0.005f,
             i == 3 ? 0.3f : 0.15f);
    }
    return s;
}

Sound groan() {
    Sound s(0.9f);
    // The slow sine covers 0.8 of a cycle, so the pitch climbs from 85 to 110 Hz, then sinks to
    // about 60. The fast one adds a rasp.
    tone(s, 0, 0.9f, 1.0f, [](float t) { return 85 + 25 * std::sin(kTau * 0.8f * t) + 4 * std::sin(kTau * 30 * t); },
         saw, 0.12f, 0.6f);
    // Follows the same curve an octave higher, so both voices glide together; changing one sweep
    // means changing the other.
    tone(s, 0, 0.9f, 0.4f, [](float t) { return 170 + 50 * std::sin(kTau * 0.8f * t); }, triangle, 0.15f, 0.5f);
    noise(s, 0, 0.9f, 0.25f, 0.05f, 0.5f, 1001, 0.1f);
    return s;
}

Sound scream() {
    Sound s(0.7f);
    auto f = [](float t) { return 950 + 350 * std::sin(kTau * 0.6f * t) + 40 * std::sin(kTau * 7 * t); };
    tone(s, 0, 0.7f, 0.7f, f, saw, 0.03f, 0.5f);
    // The same curve times 1.5, a fifth above, so the interval holds through every wobble.
    tone(s, 0, 0.7f, 0.4f, [f](float t) { return f(t) * 1.5f; }, triangle, 0.03f, 0.45f);
    noise(s, 0, 0.7f, 0.3f, 0.6f, 0.4f, 1101, 0.03f);
    return s;
}

// The reel passing its pictures: a click per picture, 12 a second for 2 s, then
// slowing to a stop over 1.5 s as the reel settles.
Sound crateSpin() {
    Sound s(3.5f);
    float t = 0, rate = 12;
    // Here t is in seconds. Stopping at 3.45 leaves room for the 0.04 s click inside the 3.5 s
    // buffer.
    for (int k = 0; t < 3.45f; ++k) {
        tone(s, t, 0.04f, 0.5f, [](float) { return 1800.0f; }, square, 0.0005f, 0.008f);
        noise(s, t, 0.02f, 0.35f, 0.7f, 0.004f, 1200u + static_cast<std::uint32_t>(k));
        // At t = 2.75 the rate is 12 * 0.5 = 6 clicks a second. The floor of 2.5 takes over near t
        // = 3.19 and keeps the step below finite and positive.
        if (t > 2) rate = std::max(2.5f, 12 * (1 - (t - 2) / 1.5f));
        t += 1 / rate;
    }
    tone(s, 0, 3.5f, 0.12f, [](float u) { return 220 + 80 * u; }, triangle, 0.2f, 3.0f);  // a low hum under it
    return s;
}

// The prize: a rising arpeggio and a bright chord.
Sound cratePrize() {
    Sound s(1.3f);
    const float notes[5] = {523, 659, 784, 1047, 1319};
    for (int i = 0; i < 5; ++i) {
        float start = 0.07f * static_cast<float>(i);
        // Every note rings on to the end of the buffer, which is how the arpeggio builds up into
        // the chord.
        tone(s, start, 1.3f - start, 0.45f, [f = notes[i]](float) { return f; }, triangle, 0.003f, i == 4 ? 0.5f : 0.25f);
        tone(s, start, 0.4f, 0.2f, [f = notes[i]](float) { return f * 2; }, sine, 0.003f, 0.12f);
    }
    noise(s, 0.3f, 0.9f, 0.12f, 0.9f, 0.3f, 1301);  // sparkle
    return s;
}

// A loop of `bars` bars of four beats: a bass note per beat and an arpeggio in eighths,
// over a chord per bar. Every note ends inside the loop, so it repeats without a seam.
Sound musicLoop(float bpm, const float (*chords)[3], int bars, float bassGain, float leadGain, std::uint32_t seed) {
    const float beat = 60 / bpm;
    // At 112 bpm a beat is 0.536 s, so four bars make about 8.57 s.
    Sound s(beat * 4 * static_cast<float>(bars));
    for (int b = 0; b < bars; ++b) {
        const float* c = chords[b];
        for (int k = 0; k < 4; ++k) {
            const float t = beat * static_cast<float>(4 * b + k);
            tone(s, t, beat * 0.9f, bassGain, [f = c[0] / 2](float) { return f; }, triangle, 0.01f, beat * 0.5f);
            for (int e = 0; e < 2; ++e) {
                // The index runs 0 1, 2 0, 1 2, 0 1 over the four beats, with the second eighth of
                // each beat an octave up.
                const float f = c[(k * 2 + e) % 3] * (e ? 2.0f : 1.0f);
                // The last eighth ends at 0.95 of its beat, so the fade in writeWav falls on
                // silence and not on a note.
                tone(s, t + e * beat / 2, beat * 0.45f, leadGain, [f](float) { return f; }, square, 0.004f, beat * 0.2f);
            }
        }
        // A short noise hit on the third beat of each bar, with a different seed per bar.
        noise(s, beat * static_cast<float>(4 * b + 2), beat * 0.3f, 0.12f, 0.5f, 0.05f, seed + static_cast<std::uint32_t>(b));
    }
    return s;
}

Sound musicLevel() {  // A minor, driving
    static const float chords[4][3] = {{220, 262, 330}, {175, 220, 262}, {196, 247, 294}, {165, 208, 247}};
    return musicLoop(112, chords, 4, 0.55f, 0.16f, 2001);
}

Sound musicMenu() {  // C major, easy
    static const float chords[4][3] = {{262, 330, 392}, {220, 262, 330}, {175, 220, 262}, {196, 247, 294}};
    return musicLoop(96, chords, 4, 0.45f, 0.14f, 2101);
}

}  // namespace

int writeSounds(const std::filesystem::path& root) {
    auto dir = root / "sounds";
    std::filesystem::create_directories(dir);
    struct Entry {
        const char* name;
        Sound (*make)();
        Encoding encoding;
    };
    constexpr Encoding P = Encoding::kPcm, A = Encoding::kAdpcm;
    const Entry sounds[] = {
        {"bite", bite, P},   {"hit", hit, P},   {"shot", shot, P},     {"coin", coin, P},         {"death", death, P},
        {"recruit", recruit, P}, {"button", button, P}, {"win", win, P}, {"lose", lose, P},       {"groan", groan, P},
        {"scream", scream, P}, {"crate_spin", crateSpin, A}, {"crate_prize", cratePrize, A},
        {"music_level", musicLevel, A}, {"music_menu", musicMenu, A},
    };
    for (const Entry& e : sounds) writeWav(dir / (std::string(e.name) + ".wav"), e.make(), e.encoding);
    return static_cast<int>(std::size(sounds));
}

}  // namespace assetgen
