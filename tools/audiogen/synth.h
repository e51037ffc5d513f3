#pragma once
// The generator's building blocks: oscillators, envelopes, noise, filters and WAV files. Everything
// is deterministic (noise has its own seeded generator), so a build makes the same clips every time.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audiogen {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// Frequency of a MIDI note (69 = A4 = 440 Hz).
double NoteHz(double midi);

enum class Wave { Sine, Triangle, Square, Saw };
// One cycle's value at `phase` in [0, 1).
float Shape(Wave wave, double phase, double pulseWidth = 0.5);

// Attack, decay, sustain level, release; `held` is how long the note is held before release.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.0;
    double release = 0.05;
    // Level at `t` seconds after the note began.
    float At(double t, double held) const;
    double Length(double held) const { return held + release; }
};

// Xorshift noise in [-1, 1].
class Noise {
public:
    explicit Noise(std::uint32_t seed = 0x9e3779b9u) : _state(seed ? seed : 1u) {}
    float Next();

private:
    std::uint32_t _state;
};

// Chamberlin state-variable filter: low, band and high pass from one state, cut-off settable per sample.
class Svf {
public:
    explicit Svf(double q = 0.7) : _damp(1.0 / q) {}
    void Process(float in, double cutoffHz);
    float Low() const { return _low; }
    float Band() const { return _band; }
    float High() const { return _high; }

private:
    double _damp;
    float _low = 0;
    float _band = 0;
    float _high = 0;
};

// Adds `src` into `dst` from `offset` (growing `dst` as needed).
void MixInto(Buffer& dst, const Buffer& src, std::size_t offset, float gain = 1.0f);
// Scales so that the peak is `peak`; leaves a silent buffer alone.
void Normalise(Buffer& samples, float peak);
// Soft saturation that keeps small signals linear.
void SoftClip(Buffer& samples);

// 16-bit PCM WAV, mono or interleaved stereo.
void WriteWav(const std::filesystem::path& file, const Buffer& samples, int channels, int rate);
struct WavData {
    Buffer samples;  // interleaved, in [-1, 1]
    int channels = 1;
    int rate = kRate;
};
// Reads a 16-bit PCM WAV (what espeak-ng writes); throws std::runtime_error naming the file otherwise.
WavData ReadWav(const std::filesystem::path& file);

}  // namespace audiogen
