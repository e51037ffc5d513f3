// Effects: each recipe is a few synthesised layers, shaped to sound like what its name says.
#include "audiogen.h"

#include <cmath>
#include <functional>
#include <stdexcept>

namespace audiogen {
namespace {

using Hz = std::function<double(double)>;  // frequency over time (seconds)

// One voice of an effect. Recipes name only the fields they change, so a layer without .wave is a
// sine and one without .lowpass skips the filter.
struct Layer {
    double length = 0.1;  // seconds held before the release
    Hz hz = [](double) { return 440.0; };
    Wave wave = Wave::Sine;
    Adsr env{};
    float gain = 1.0f;
    double pulseWidth = 0.5;
    double lowpass = 0;  // Hz; 0 leaves it open
};

Buffer Render(const Layer& l) {
    const double total = l.env.Length(l.length);
    Buffer out(static_cast<std::size_t>(total * kRate));
    double phase = 0;
    Svf filter(0.8);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Phase is summed sample by sample rather than computed as hz(t) * t, because with a
        // moving pitch the product would jump ahead and sound wrong. Dropping the whole part keeps
        // it in [0, 1), so 0.95 plus a step of 0.1 becomes 0.05.
        phase += l.hz(t) / kRate;
        phase -= std::floor(phase);
        float s = Shape(l.wave, phase, l.pulseWidth) * l.env.At(t, l.length) * l.gain;
        // The filter runs after the envelope and keeps its state from one sample to the next, so
        // the samples must be processed in order.
        if (l.lowpass > 0) {
            filter.Process(s, l.lowpass);
            s = filter.Low();
        }
        out[i] = s;
    }
    return out;
}

// Filtered noise whose band moves over time.
Buffer NoiseBand(double length, const Hz& centre, const Adsr& env, float gain, double q, std::uint32_t seed) {
    Buffer out(static_cast<std::size_t>(env.Length(length) * kRate));
    Noise noise(seed);
    Svf filter(q);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        filter.Process(noise.Next(), centre(t));
        out[i] = filter.Band() * env.At(t, length) * gain;
    }
    return out;
}

// Moves by equal ratios in equal times, which the ear hears as a steady slide. Glide(300, 900,
// 0.06) is at about 520 Hz after 0.03 s, not 600. After `over` seconds it stays at `to`. Both
// frequencies and `over` must be above zero.
Hz Glide(double from, double to, double over) {
    return [=](double t) { return from * std::pow(to / from, std::min(t / over, 1.0)); };
}
Hz Fixed(double hz) {
    return [=](double) { return hz; };
}

// A bell: a sine with inharmonic partials that die faster than the fundamental.
Buffer Bell(double midi, double ring, float gain) {
    Buffer out;
    const double f = NoteHz(midi);
    // For a 440 Hz note the partials lie at 440, 880, 1324.4 and 1848 Hz. The last column scales
    // the ring, so with ring 0.9 they release over 0.9, 0.54, 0.315 and 0.18 s.
    const struct { double ratio; float level; double decay; } partials[] = {{1.0, 1.0f, 1.0}, {2.0, 0.5f, 0.6}, {3.01, 0.25f, 0.35}, {4.2, 0.12f, 0.2}};
    for (const auto& p : partials) {
        // Held for only a millisecond at full sustain, so nearly all of the sound is the release,
        // as with something struck once.
        MixInto(out, Render({.length = 0.001, .hz = Fixed(f * p.ratio), .env = {.attack = 0.002, .decay = 0.0, .sustain = 1.0, .release = ring * p.decay}, .gain = gain * p.level}), 0);
    }
    return out;
}

// Seconds to a sample offset for MixInto, rounded down. It fits mono buffers, where one sample is
// one frame.
std::size_t At(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

// Note number i starts at i * step. When ring is longer than step the bells overlap and build a
// chord; a short ring keeps them apart.
Buffer Arpeggio(std::initializer_list<double> notes, double step, double ring, float gain) {
    Buffer out;
    double t = 0;
    for (const double n : notes) {
        MixInto(out, Bell(n, ring, gain), At(t));
        t += step;
    }
    return out;
}

}  // namespace

// Each case builds its layers into out, mostly a main sound first and then others mixed in at an
// offset. The gains set the balance inside one recipe, since the finished mix goes through
// Normalise.
Buffer MakeEffect(Audio::SfxClipName name) {
    using Audio::SfxClipName;
    Buffer out;
    switch (name) {
        case SfxClipName::ButtonPress:  // a bright, quick blip
            out = Render({.length = 0.03, .hz = Glide(1300, 1900, 0.03), .wave = Wave::Square, .env = {.attack = 0.001, .decay = 0.03, .sustain = 0.3, .release = 0.04}, .gain = 0.5f, .pulseWidth = 0.3, .lowpass = 6000});
            MixInto(out, Render({.length = 0.02, .hz = Fixed(2600), .env = {.attack = 0.001, .decay = 0.02, .release = 0.02}, .gain = 0.3f}), 0);
            break;
        case SfxClipName::ButtonInactivePress:  // the same gesture, dull and low: nothing happened
            out = Render({.length = 0.05, .hz = Glide(220, 160, 0.06), .wave = Wave::Triangle, .env = {.attack = 0.002, .decay = 0.05, .sustain = 0.2, .release = 0.05}, .gain = 0.9f, .lowpass = 700});
            break;
        case SfxClipName::Selection:  // two rising ticks
            out = Render({.length = 0.03, .hz = Fixed(NoteHz(81)), .wave = Wave::Triangle, .env = {.attack = 0.001, .decay = 0.04, .release = 0.03}, .gain = 0.8f});
            MixInto(out, Render({.length = 0.04, .hz = Fixed(NoteHz(88)), .wave = Wave::Triangle, .env = {.attack = 0.001, .decay = 0.05, .release = 0.05}, .gain = 0.8f}), At(0.06));
            break;
        case SfxClipName::EggPurchase:  // a coin: two square notes, then a shimmer
            out = Render({.length = 0.06, .hz = Fixed(NoteHz(83)), .wave = Wave::Square, .env = {.attack = 0.001, .decay = 0.05, .sustain = 0.5, .release = 0.03}, .gain = 0.35f, .pulseWidth = 0.25, .lowpass = 7000});
            MixInto(out, Render({.length = 0.25, .hz = Fixed(NoteHz(88)), .wave = Wave::Square, .env = {.attack = 0.001, .decay = 0.3, .sustain = 0.1, .release = 0.15}, .gain = 0.35f, .pulseWidth = 0.25, .lowpass = 7000}), At(0.07));
            // The arpeggio's own steps add to the offset, so its notes start at 0.10, 0.14 and
            // 0.18 s, over the second square note.
            MixInto(out, Arpeggio({96, 100, 103}, 0.04, 0.25, 0.15f), At(0.1));
            break;
        case SfxClipName::EggHatching:  // three cracks of a shell, then a soft pop
            for (int i = 0; i < 3; ++i) {
                // The cracks come at 0, 0.16 and 0.32 s, centred on 2500, 3200 and 3900 Hz. Each
                // has its own seed, so they do not repeat the same noise.
                MixInto(out, NoiseBand(0.015, Fixed(2500.0 + 700.0 * i), {.attack = 0.0005, .decay = 0.02, .release = 0.03}, 2.5f, 1.5, 11u + i), At(0.16 * i));
            }
            MixInto(out, Render({.length = 0.05, .hz = Glide(300, 900, 0.06), .env = {.attack = 0.002, .decay = 0.08, .release = 0.08}, .gain = 0.7f}), At(0.52));
            break;
        case SfxClipName::CharacterReveal:  // a sparkling rise that opens into a chord
            // The notes are 0.07 s apart but ring for 0.9 s, so the first still sounds when the
            // sixth enters at 0.35 s.
            out = Arpeggio({72, 76, 79, 84, 88, 91}, 0.07, 0.9, 0.22f);
            MixInto(out, NoiseBand(0.6, Glide(4000, 9000, 0.6), {.attack = 0.2, .decay = 0.2, .sustain = 0.5, .release = 0.4}, 0.5f, 3.0, 7u), 0);
            break;
        case SfxClipName::RunSwitchLane:  // a whoosh: a band of noise sweeping up and back
            // Half a sine: the centre goes from 500 Hz up to 3500 at 0.11 s and is back at 500 by
            // 0.22 s, where min holds it.
            out = NoiseBand(0.12, [](double t) { return 500.0 + 3000.0 * std::sin(kPi * std::min(t / 0.22, 1.0)); },
                            {.attack = 0.08, .decay = 0.06, .sustain = 0.6, .release = 0.12}, 2.2f, 1.2, 5u);
            break;
        case SfxClipName::RunLifeLost:  // a falling, wobbling buzz
            // The pitch drops two octaves in half a second: 440 Hz at the start, 220 at 0.25 s,
            // 110 at 0.5 s. The sine factor shifts it by up to 4% either way, 14 times a second.
            out = Render({.length = 0.45, .hz = [](double t) { return 440.0 * std::pow(0.25, t / 0.5) * (1.0 + 0.04 * std::sin(2 * kPi * 14 * t)); },
                          .wave = Wave::Saw, .env = {.attack = 0.005, .decay = 0.3, .sustain = 0.6, .release = 0.15}, .gain = 0.6f, .lowpass = 2500});
            break;
        case SfxClipName::RunEnemyDestroyed:  // a crunch: gritty noise over a low thump
            out = NoiseBand(0.08, Glide(1800, 400, 0.2), {.attack = 0.001, .decay = 0.15, .sustain = 0.2, .release = 0.1}, 3.0f, 0.6, 3u);
            // Done before the thump is mixed in, so that only the noise gets rough. A sample of
            // 0.3 becomes 2/6, and anything below 1/12 becomes silence. The steps are fixed, so
            // the gain of the noise decides how many of them it spans.
            for (float& s : out) {  // grit: coarse steps
                s = std::round(s * 6.0f) / 6.0f;
            }
            MixInto(out, Render({.length = 0.06, .hz = Glide(140, 40, 0.15), .env = {.attack = 0.001, .decay = 0.12, .release = 0.1}, .gain = 0.9f}), 0);
            break;
        case SfxClipName::RunShieldCollected:  // a bright rising shimmer with tremolo
            out = Render({.length = 0.35, .hz = Glide(NoteHz(72), NoteHz(84), 0.3), .wave = Wave::Triangle, .env = {.attack = 0.02, .decay = 0.2, .sustain = 0.6, .release = 0.2}, .gain = 0.5f});
            MixInto(out, Render({.length = 0.35, .hz = Glide(NoteHz(79), NoteHz(91), 0.3), .env = {.attack = 0.02, .decay = 0.2, .sustain = 0.6, .release = 0.2}, .gain = 0.35f}), 0);
            for (std::size_t i = 0; i < out.size(); ++i) {
                // The factor swings between 0.5 and 1.0, 18 times a second. It is applied after
                // mixing so that both layers pulse together.
                out[i] *= 0.75f + 0.25f * static_cast<float>(std::sin(2 * kPi * 18.0 * static_cast<double>(i) / kRate));
            }
            break;
        case SfxClipName::StackJumpJump:  // a springy "boing" upwards
            // Climbs in a straight line from 260 to 760 Hz over 0.12 s, with a wobble of 30 Hz
            // either way, 30 times a second.
            out = Render({.length = 0.1, .hz = [](double t) { return 260.0 + 500.0 * std::min(t / 0.12, 1.0) + 30.0 * std::sin(2 * kPi * 30 * t); },
                          .wave = Wave::Triangle, .env = {.attack = 0.003, .decay = 0.1, .sustain = 0.3, .release = 0.08}, .gain = 0.9f});
            break;
        case SfxClipName::StackJumpPointMultiplier:  // a quick triad, twice, the second higher
            // The last three notes are the first three plus 12, one octave up.
            out = Arpeggio({76, 80, 83, 88, 92, 95}, 0.05, 0.25, 0.3f);
            break;
        case SfxClipName::StackJumpNewStage:  // a short fanfare
            // The first element spells out std::tuple so that the list's type can be deduced; the
            // others convert to it. Its three values must be doubles for that reason.
            for (const auto& [note, start, held] : {std::tuple{67.0, 0.0, 0.1}, {72.0, 0.12, 0.1}, {76.0, 0.24, 0.1}, {79.0, 0.36, 0.35}}) {
                MixInto(out, Render({.length = held, .hz = Fixed(NoteHz(note)), .wave = Wave::Square, .env = {.attack = 0.005, .decay = 0.1, .sustain = 0.6, .release = 0.1}, .gain = 0.3f, .pulseWidth = 0.35, .lowpass = 3500}), At(start));
                // The same note an octave lower (67 becomes 55), with a lower cutoff, as a bass
                // under the melody.
                MixInto(out, Render({.length = held, .hz = Fixed(NoteHz(note - 12)), .wave = Wave::Saw, .env = {.attack = 0.005, .decay = 0.1, .sustain = 0.6, .release = 0.1}, .gain = 0.2f, .lowpass = 1500}), At(start));
            }
            break;
        case SfxClipName::StackJumpPerfectStack:  // a rising chime
            out = Arpeggio({84, 88, 91, 96}, 0.06, 0.7, 0.3f);
            break;
        case SfxClipName::Lose:  // a falling tone, then a sad step down
            out = Render({.length = 0.5, .hz = Glide(660, 160, 0.55), .wave = Wave::Triangle, .env = {.attack = 0.01, .decay = 0.3, .sustain = 0.6, .release = 0.2}, .gain = 0.7f});
            // Enters at 0.6 s, while the glide, held for 0.5 s, is still in its 0.2 s release, so
            // no gap opens between them.
            MixInto(out, Render({.length = 0.35, .hz = [](double t) { return 130.8 * (1.0 + 0.01 * std::sin(2 * kPi * 5 * t)); }, .wave = Wave::Square, .env = {.attack = 0.01, .decay = 0.3, .sustain = 0.5, .release = 0.3}, .gain = 0.25f, .lowpass = 1200}), At(0.6));
            break;
        case SfxClipName::Revive:  // a sweep upwards that ends in sparkle
            out = Render({.length = 0.45, .hz = Glide(200, 1200, 0.45), .wave = Wave::Saw, .env = {.attack = 0.05, .decay = 0.3, .sustain = 0.6, .release = 0.15}, .gain = 0.45f, .lowpass = 3000});
            // Starts at 0.4 s, just before the sweep reaches its top at 0.45 s, so the bells grow
            // out of it.
            MixInto(out, Arpeggio({84, 91, 96}, 0.05, 0.5, 0.2f), At(0.4));
            break;
        case SfxClipName::None:
            break;
    }
    // None ends up here, and so does an enum value added without a case. Throwing stops the
    // generator from writing a silent clip.
    if (out.empty()) {
        throw std::logic_error("no recipe for effect " + std::string(Audio::ToString(name)));
    }
    // Effects sit above the music: they are the game's feedback.
    Normalise(out, 0.95f);
    return out;
}

}  // namespace audiogen
