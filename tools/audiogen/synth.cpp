/*
 * Does the sample-level arithmetic of sound synthesis and moves finished buffers to and from
 * 16-bit WAV files. For a pitched sound, NoteHz gives the phase step, Shape turns the phase into a
 * sample, Svf filters it and Adsr::At scales it. Buffers are then summed by MixInto and levelled
 * by Normalise before WriteWav stores them. Noise and Svf carry state between calls, so each sound
 * needs its own instance, stepped once per sample in order.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace audiogen {

// Fractional notes are valid, which detune and vibrato rely on; twelve semitones halve or double
// the result, so 57 gives 220 Hz.
double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// The caller must wrap the phase first: a saw at 1.25 would return 1.5, outside the range. Only
// the square uses pulseWidth.
float Shape(Wave wave, double phase, double pulseWidth) {
    switch (wave) {
        case Wave::Sine: return static_cast<float>(std::sin(2.0 * kPi * phase));
        case Wave::Triangle: return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
        case Wave::Square: return phase < pulseWidth ? 1.0f : -1.0f;
        case Wave::Saw: return static_cast<float>(2.0 * phase - 1.0);
    }
    return 0.0f;
}

// Release starts from the level actually reached, so a note let go early does not jump. With
// attack 0.6 and held 0.3 that level is 0.5, and halfway through the release it is 0.5 * 0.25 =
// 0.125.
float Adsr::At(double t, double held) const {
    if (t < 0) {
        return 0.0f;
    }
    auto holding = [this](double u) {
        // The strict comparison skips a zero-length attack, so it never divides by zero; decay
        // works the same way.
        if (u < attack) {
            return u / attack;
        }
        u -= attack;
        if (u < decay) {
            return 1.0 - (1.0 - sustain) * (u / decay);
        }
        return sustain;
    };
    if (t < held) {
        return static_cast<float>(holding(t));
    }
    const double u = t - held;
    // Also catches a release of zero before the division below.
    if (u >= release) {
        return 0.0f;
    }
    // Exponential-looking release: squared ramp from the level at release.
    const double r = 1.0 - u / release;
    return static_cast<float>(holding(held) * r * r);
}

// A zero state would stay zero for good, which the constructor's seed check prevents. Changing the
// shifts changes every clip that uses noise.
float Noise::Next() {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return static_cast<float>(_state) / 2147483648.0f - 1.0f;
}

// The update order matters: low takes the previous band, high the new low, and band the new high.
// The clamp tops out near 6785 Hz, so a request for 8500 Hz runs there.
void Svf::Process(float in, double cutoffHz) {
    // Stable for cut-offs well under a sixth of the rate; clamp keeps sweeps inside that.
    const double f = 2.0 * std::sin(kPi * std::clamp(cutoffHz, 20.0, kRate / 6.5) / kRate);
    _low += static_cast<float>(f * _band);
    _high = static_cast<float>(in - _low - _damp * _band);
    _band += static_cast<float>(f * _high);
}

void MixInto(Buffer& dst, const Buffer& src, std::size_t offset, float gain) {
    // An empty dst works, and an offset past its end leaves silence in the gap.
    if (dst.size() < offset + src.size()) {
        dst.resize(offset + src.size(), 0.0f);
    }
    for (std::size_t i = 0; i < src.size(); ++i) {
        dst[offset + i] += gain * src[i];
    }
}

void Normalise(Buffer& samples, float peak) {
    float top = 0.0f;
    for (const float s : samples) {
        top = std::max(top, std::abs(s));
    }
    // Dividing by a peak this small would blow rounding residue up to full level.
    if (top < 1e-6f) {
        return;
    }
    const float k = peak / top;
    for (float& s : samples) {
        s *= k;
    }
}

void SoftClip(Buffer& samples) {
    for (float& s : samples) {
        s = std::tanh(s);
    }
}

namespace {

void Put16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}
void Put32(std::ofstream& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xffff));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}
std::uint32_t Get32(const std::vector<char>& b, std::size_t at) {
    // Going through uint8_t stops a signed char from smearing its sign over the higher bytes. The
    // caller checks the bounds.
    return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8) |
           (static_cast<std::uint8_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24);
}
std::uint16_t Get16(const std::vector<char>& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

}  // namespace

void WriteWav(const std::filesystem::path& file, const Buffer& samples, int channels, int rate) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    Put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, static_cast<std::uint32_t>(rate));
    Put32(out, static_cast<std::uint32_t>(rate * channels * 2));
    Put16(out, static_cast<std::uint16_t>(channels * 2));
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, bytes);
    for (const float s : samples) {
        // Clamping comes first, since a louder sample would wrap to the opposite sign in 16 bits.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

// Walks the chunks and returns at the first data chunk. A file that cannot be opened reads as
// empty and fails the header check.
WavData ReadWav(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        throw std::runtime_error(file.string() + " is not a WAV file");
    }
    WavData wav;
    int bits = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = Get32(b, at + 4);
        const std::size_t body = at + 8;
        // espeak-ng writing to a file leaves the sizes of a stream (0xffffffff): read to the end.
        const std::size_t end = std::min<std::size_t>(b.size(), body + std::min<std::size_t>(size, b.size()));
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && end - body >= 16) {
            wav.channels = Get16(b, body + 2);
            wav.rate = static_cast<int>(Get32(b, body + 4));
            bits = Get16(b, body + 14);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            // bits is still 0 if no format chunk came first, so that order is rejected too.
            if (bits != 16) {
                throw std::runtime_error(file.string() + " is not 16-bit PCM");
            }
            // An odd last byte is dropped.
            for (std::size_t i = body; i + 1 < end; i += 2) {
                wav.samples.push_back(static_cast<std::int16_t>(Get16(b, i)) / 32768.0f);
            }
            return wav;
        }
        // Chunks are padded to even length, so a size of 5 advances 6.
        at = body + size + (size & 1u);
    }
    throw std::runtime_error(file.string() + " has no data");
}

}  // namespace audiogen
