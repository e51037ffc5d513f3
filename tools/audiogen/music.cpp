// Music: a small step sequencer (sixteen steps a bar) over synthesised instruments. Each track is a
// chord progression, drum patterns and a motif laid over the chords, rendered as one loop: notes
// that ring past the end are folded back onto the start and the echo runs round twice, so the last
// sample runs on into the first.
#include "audiogen.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace audiogen {
namespace {

struct Synth {
    Wave wave = Wave::Saw;
    double pulseWidth = 0.5;
    Adsr amp{};
    double cutoff = 2000;     // Hz, at rest
    double cutoffEnv = 0;     // Hz added at the note's start, falling away over cutoffDecay
    double cutoffDecay = 0.2;
    int voices = 1;           // detuned copies
    double detune = 0.0;      // semitones between the outermost copies
    double vibrato = 0.0;     // semitones
    double resonance = 0.8;
};

Buffer Play(const Synth& s, double midi, double held, float velocity) {
    Buffer out(static_cast<std::size_t>(s.amp.Length(held) * kRate) + 1);
    std::vector<double> phase(static_cast<std::size_t>(s.voices), 0.0);
    for (std::size_t v = 0; v < phase.size(); ++v) {
        phase[v] = 0.13 * static_cast<double>(v);  // copies start apart, or they sum to one louder copy
    }
    Svf filter(s.resonance);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double vib = s.vibrato * std::sin(2 * kPi * 5.5 * t) * std::min(t / 0.3, 1.0);
        float sum = 0;
        for (std::size_t v = 0; v < phase.size(); ++v) {
            const double spread = s.voices > 1 ? s.detune * (static_cast<double>(v) / (s.voices - 1) - 0.5) : 0.0;
            phase[v] += NoteHz(midi + vib + spread) / kRate;
            phase[v] -= std::floor(phase[v]);
            sum += Shape(s.wave, phase[v], s.pulseWidth);
        }
        filter.Process(sum / static_cast<float>(s.voices), s.cutoff + s.cutoffEnv * std::exp(-t / s.cutoffDecay));
        out[i] = filter.Low() * s.amp.At(t, held) * velocity;
    }
    return out;
}

// Drums.
Buffer Kick(float velocity) {
    Buffer out(static_cast<std::size_t>(0.3 * kRate));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += (45.0 + 110.0 * std::exp(-t / 0.03)) / kRate;
        out[i] = static_cast<float>(std::sin(2 * kPi * phase) * std::exp(-t / 0.09)) * velocity;
    }
    return out;
}
Buffer NoiseHit(double centre, double q, double decay, float velocity, std::uint32_t seed, double tone = 0) {
    Buffer out(static_cast<std::size_t>(decay * 5 * kRate));
    Noise noise(seed);
    Svf filter(q);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        filter.Process(noise.Next(), centre);
        double s = filter.Band() * std::exp(-t / decay);
        if (tone > 0) {
            s += 0.5 * std::sin(2 * kPi * tone * t) * std::exp(-t / (decay * 0.6));
        }
        out[i] = static_cast<float>(s) * velocity;
    }
    return out;
}
Buffer Snare(float v) { return NoiseHit(1900, 0.9, 0.07, 2.2f * v, 21u, 185); }
Buffer Hat(float v, bool open) { return NoiseHit(8500, 1.4, open ? 0.06 : 0.015, 1.3f * v, 33u); }
Buffer Clap(float v) {
    Buffer out;
    for (int i = 0; i < 3; ++i) {
        MixInto(out, NoiseHit(1300, 1.2, i == 2 ? 0.05 : 0.008, 2.5f * v, 40u + static_cast<std::uint32_t>(i)), static_cast<std::size_t>(0.011 * i * kRate));
    }
    return out;
}

// A mallet: a sine with a quickly fading bright partial.
Buffer Mallet(double midi, float velocity, double ring) {
    Buffer out(static_cast<std::size_t>(ring * 4 * kRate));
    const double f = NoteHz(midi);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double s = std::sin(2 * kPi * f * t) * std::exp(-t / ring) + 0.35 * std::sin(2 * kPi * f * 4.0 * t) * std::exp(-t / (ring * 0.15));
        out[i] = static_cast<float>(s * std::min(t / 0.002, 1.0)) * velocity;
    }
    return out;
}

using Chord = std::array<int, 3>;  // MIDI notes of a close voicing

// Chord tone `index` counted upwards over octaves (3 = the root an octave up).
int ChordTone(const Chord& c, int index) {
    const int octave = index >= 0 ? index / 3 : -((-index + 2) / 3);
    return c[static_cast<std::size_t>(index - octave * 3)] + 12 * octave;
}

class Song {
public:
    Song(double bpm, int bars) : _stepLen(static_cast<std::size_t>(std::lround(kRate * 60.0 / bpm / 4.0))), _bars(bars) {
        _mix.assign(Length() * 2, 0.0f);
    }
    std::size_t StepLen() const { return _stepLen; }
    double StepSeconds() const { return static_cast<double>(_stepLen) / kRate; }
    int Bars() const { return _bars; }
    std::size_t Length() const { return _stepLen * 16 * static_cast<std::size_t>(_bars); }

    // Adds a sound at a step; pan -1 (left) to 1 (right). Whatever rings past the loop's end comes back at its start.
    void Add(const Buffer& sound, int step, float pan, float gain, std::size_t nudge = 0) {
        const std::size_t length = Length();
        const float left = gain * std::sqrt(0.5f * (1.0f - pan));
        const float right = gain * std::sqrt(0.5f * (1.0f + pan));
        const std::size_t start = static_cast<std::size_t>(step) * _stepLen + nudge;
        for (std::size_t i = 0; i < sound.size(); ++i) {
            const std::size_t at = (start + i) % length;
            _mix[2 * at] += sound[i] * left;
            _mix[2 * at + 1] += sound[i] * right;
        }
    }
    // Ducks the whole mix by `depth` after every beat: the pumping of dance music, tied to the loop's grid.
    void Pump(float depth) {
        const std::size_t beat = _stepLen * 4;
        for (std::size_t i = 0; i < Length(); ++i) {
            const double t = static_cast<double>(i % beat) / static_cast<double>(beat);
            const float g = 1.0f - depth * static_cast<float>(std::exp(-t * 6.0));
            _mix[2 * i] *= g;
            _mix[2 * i + 1] *= g;
        }
    }
    // A ping-pong echo, run twice round the loop so that its tail wraps into the start as well.
    Buffer Finish(double echoSteps, float feedback, float wet) {
        const std::size_t length = Length();
        const std::size_t delay = static_cast<std::size_t>(echoSteps * static_cast<double>(_stepLen));
        std::vector<float> lineL(delay, 0.0f);
        std::vector<float> lineR(delay, 0.0f);
        Buffer out(length * 2);
        std::size_t pos = 0;
        for (int pass = 0; pass < 3; ++pass) {
            for (std::size_t i = 0; i < length; ++i) {
                const float inL = _mix[2 * i];
                const float inR = _mix[2 * i + 1];
                const float echoL = lineL[pos];
                const float echoR = lineR[pos];
                lineL[pos] = inR + echoR * feedback;  // crossing sides: ping-pong
                lineR[pos] = inL + echoL * feedback;
                pos = (pos + 1) % delay;
                out[2 * i] = inL + wet * echoL;
                out[2 * i + 1] = inR + wet * echoR;
            }
        }
        Normalise(out, 1.0f);
        for (float& s : out) {
            s = std::tanh(1.2f * s);
        }
        Normalise(out, 0.7f);  // below the effects and voices
        return out;
    }

private:
    std::size_t _stepLen;
    int _bars;
    Buffer _mix;  // interleaved stereo, one loop long
};

// A line of notes: step within the bar, length in steps, and a chord-tone index.
struct MotifNote {
    int step;
    int length;
    int tone;
};

// A motif of one or two bars, repeated from `fromBar` to `toBar`, each note on the chord under it.
void PlayMotif(Song& song, const Synth& synth, const std::vector<Chord>& chords, const std::vector<MotifNote>& motif,
               int fromBar, int toBar, float pan, float gain) {
    const int span = motif.back().step >= 16 ? 2 : 1;
    for (int bar = fromBar; bar + span <= toBar; bar += span) {
        for (const MotifNote& n : motif) {
            const Chord& c = chords[static_cast<std::size_t>(bar + n.step / 16) % chords.size()];
            song.Add(Play(synth, ChordTone(c, n.tone), n.length * song.StepSeconds() * 0.9, 1.0f), bar * 16 + n.step, pan, gain);
        }
    }
}

void Pad(Song& song, const Synth& synth, const std::vector<Chord>& chords, int fromBar, int toBar, float gain) {
    for (int bar = fromBar; bar < toBar; ++bar) {
        const Chord& c = chords[static_cast<std::size_t>(bar) % chords.size()];
        const float pans[] = {-0.5f, 0.0f, 0.5f};
        for (std::size_t i = 0; i < 3; ++i) {
            song.Add(Play(synth, c[i], 16 * song.StepSeconds(), 1.0f), bar * 16, pans[i], gain);
        }
    }
}

// Drums from 16-character patterns: 'x' a hit, 'o' a soft hit, anything else silence.
template <typename MakeHit>
void Drums(Song& song, const char* pattern, int fromBar, int toBar, float pan, float gain, MakeHit hit) {
    for (int bar = fromBar; bar < toBar; ++bar) {
        for (int step = 0; step < 16; ++step) {
            if (pattern[step] == 'x' || pattern[step] == 'o') {
                song.Add(hit(pattern[step] == 'x' ? 1.0f : 0.5f), bar * 16 + step, pan, gain);
            }
        }
    }
}

// Bass: one note per listed step on the chord's root (tone 0) or fifth (tone 2), two octaves down.
void Bass(Song& song, const Synth& synth, const std::vector<Chord>& chords, const std::vector<MotifNote>& line, float gain) {
    for (int bar = 0; bar < song.Bars(); ++bar) {
        const Chord& c = chords[static_cast<std::size_t>(bar) % chords.size()];
        for (const MotifNote& n : line) {
            song.Add(Play(synth, ChordTone(c, n.tone) - 24, n.length * song.StepSeconds() * 0.85, 1.0f), bar * 16 + n.step, 0.0f, gain);
        }
    }
}

Chord Major(int root) { return {root, root + 4, root + 7}; }
Chord Minor(int root) { return {root, root + 3, root + 7}; }

// Calm and friendly: C major, soft mallets over a warm pad, light percussion.
Buffer MainMenu() {
    Song song(100, 16);
    const std::vector<Chord> chords = {Major(60), Major(60), Minor(57), Minor(57), Major(53), Major(53), Major(55), Major(55),
                                       Major(53), Major(55), Minor(52), Minor(57), Major(53), Major(55), Major(60), Major(60)};
    Pad(song, {.wave = Wave::Saw, .amp = {.attack = 0.6, .decay = 0.5, .sustain = 0.8, .release = 0.9}, .cutoff = 900, .voices = 3, .detune = 0.12}, chords, 0, 16, 0.16f);
    Bass(song, {.wave = Wave::Triangle, .amp = {.attack = 0.01, .decay = 0.3, .sustain = 0.7, .release = 0.1}, .cutoff = 600}, chords,
         {{0, 6, 0}, {8, 4, 2}, {14, 2, 3}}, 0.5f);
    const std::vector<MotifNote> arp = {{0, 2, 3}, {2, 2, 4}, {4, 2, 5}, {6, 2, 4}, {8, 2, 3}, {10, 2, 4}, {12, 2, 5}, {14, 2, 6}};
    for (int bar = 0; bar < 16; ++bar) {
        const Chord& c = chords[static_cast<std::size_t>(bar)];
        for (const MotifNote& n : arp) {
            song.Add(Mallet(ChordTone(c, n.tone), 0.5f, 0.35), bar * 16 + n.step, (n.step % 4 == 0) ? -0.4f : 0.4f, 0.28f);
        }
    }
    const Synth flute{.wave = Wave::Triangle, .amp = {.attack = 0.04, .decay = 0.2, .sustain = 0.7, .release = 0.2}, .cutoff = 3000, .vibrato = 0.15};
    PlayMotif(song, flute, chords, {{0, 6, 6}, {6, 2, 7}, {8, 4, 8}, {12, 4, 7}, {16, 8, 6}, {24, 4, 5}, {28, 4, 4}}, 8, 16, 0.1f, 0.22f);
    Drums(song, "....x.......x...", 4, 16, 0.0f, 0.18f, [](float v) { return Clap(v); });
    Drums(song, "..o...o...o...o.", 2, 16, 0.3f, 0.2f, [](float v) { return Hat(v, false); });
    return song.Finish(3, 0.35f, 0.3f);
}

// Driving and urgent: A minor at 140, four-on-the-floor, pumping bass, a square-wave riff.
Buffer Run() {
    Song song(140, 24);
    const std::vector<Chord> chords = {Minor(57), Major(53), Major(60), Major(55)};
    Drums(song, "x...x...x...x...", 0, 24, 0.0f, 0.9f, [](float v) { return Kick(v); });
    Drums(song, "....x.......x...", 4, 24, 0.0f, 0.35f, [](float v) { return Snare(v); });
    Drums(song, "xoxoxoxoxoxoxoxx", 2, 24, 0.25f, 0.18f, [](float v) { return Hat(v, false); });
    Bass(song, {.wave = Wave::Saw, .amp = {.attack = 0.003, .decay = 0.12, .sustain = 0.5, .release = 0.05}, .cutoff = 300, .cutoffEnv = 1400, .cutoffDecay = 0.06}, chords,
         {{2, 2, 0}, {6, 2, 0}, {10, 2, 0}, {14, 1, 3}, {15, 1, 0}}, 0.5f);
    const Synth riff{.wave = Wave::Square, .pulseWidth = 0.3, .amp = {.attack = 0.005, .decay = 0.1, .sustain = 0.6, .release = 0.06}, .cutoff = 1800, .cutoffEnv = 2500, .cutoffDecay = 0.1};
    PlayMotif(song, riff, chords, {{0, 2, 6}, {3, 1, 5}, {4, 2, 6}, {6, 2, 7}, {8, 3, 8}, {12, 2, 7}, {14, 2, 5}}, 8, 24, -0.15f, 0.16f);
    Pad(song, {.wave = Wave::Saw, .amp = {.attack = 0.2, .decay = 0.3, .sustain = 0.7, .release = 0.3}, .cutoff = 1200, .voices = 2, .detune = 0.15}, chords, 0, 24, 0.08f);
    song.Pump(0.35f);
    return song.Finish(3, 0.25f, 0.2f);
}

// Bouncy and playful: F major at 120, oom-pah bass, claps, a marimba tune.
Buffer Jump() {
    Song song(120, 20);
    const std::vector<Chord> chords = {Major(65), Major(58), Major(60), Major(65), Minor(62), Major(58), Major(60), Major(60)};
    Drums(song, "x.......x.......", 0, 20, 0.0f, 0.75f, [](float v) { return Kick(v); });
    Drums(song, "....x.......x..o", 2, 20, 0.1f, 0.3f, [](float v) { return Clap(v); });
    Drums(song, "..x...x...x...x.", 0, 20, -0.3f, 0.15f, [](float v) { return Hat(v, true); });
    Bass(song, {.wave = Wave::Square, .pulseWidth = 0.4, .amp = {.attack = 0.003, .decay = 0.1, .sustain = 0.3, .release = 0.05}, .cutoff = 500, .cutoffEnv = 800, .cutoffDecay = 0.05}, chords,
         {{0, 2, 3}, {4, 2, 2}, {8, 2, 3}, {12, 2, 2}}, 0.45f);
    const std::vector<MotifNote> tune = {{0, 2, 3}, {2, 1, 4}, {3, 1, 5}, {4, 2, 6}, {8, 2, 5}, {10, 2, 4}, {12, 4, 3}};
    for (int bar = 4; bar < 20; ++bar) {
        const Chord& c = chords[static_cast<std::size_t>(bar) % chords.size()];
        for (const MotifNote& n : tune) {
            const int lift = (bar % 4 == 3) ? 2 : 0;  // every fourth bar answers higher
            song.Add(Mallet(ChordTone(c, n.tone + lift) + 12, 0.8f, 0.18), bar * 16 + n.step, 0.2f, 0.3f);
        }
    }
    Pad(song, {.wave = Wave::Triangle, .amp = {.attack = 0.1, .decay = 0.3, .sustain = 0.6, .release = 0.3}, .cutoff = 1500, .voices = 2, .detune = 0.1}, chords, 0, 20, 0.12f);
    return song.Finish(2, 0.3f, 0.18f);
}

// Cool and futuristic: D minor at 128, a running sixteenth arpeggio, wide detuned lead, pumping pad.
Buffer FutureTwist() {
    Song song(128, 20);
    const std::vector<Chord> chords = {Minor(62), Major(58), Major(65), Major(60)};
    Drums(song, "x...x...x...x...", 0, 20, 0.0f, 0.85f, [](float v) { return Kick(v); });
    Drums(song, "....x.......x...", 4, 20, 0.0f, 0.4f, [](float v) { return Snare(v); });
    Drums(song, "..x...x...x...x.", 4, 20, 0.35f, 0.15f, [](float v) { return Hat(v, true); });
    const Synth arp{.wave = Wave::Saw, .amp = {.attack = 0.002, .decay = 0.08, .sustain = 0.2, .release = 0.04}, .cutoff = 700, .cutoffEnv = 3500, .cutoffDecay = 0.05, .resonance = 2.5};
    const int order[] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int bar = 0; bar < 20; ++bar) {
        const Chord& c = chords[static_cast<std::size_t>(bar) % chords.size()];
        for (int step = 0; step < 16; ++step) {
            song.Add(Play(arp, ChordTone(c, order[step % 8]), song.StepSeconds() * 0.8, step % 4 == 0 ? 1.0f : 0.7f), bar * 16 + step, step % 2 ? 0.45f : -0.45f, 0.14f);
        }
    }
    Bass(song, {.wave = Wave::Saw, .amp = {.attack = 0.003, .decay = 0.2, .sustain = 0.6, .release = 0.08}, .cutoff = 250, .cutoffEnv = 600, .cutoffDecay = 0.1, .voices = 2, .detune = 0.1}, chords,
         {{0, 3, 0}, {4, 3, 0}, {8, 3, 0}, {12, 2, 0}, {14, 2, 3}}, 0.45f);
    Pad(song, {.wave = Wave::Saw, .amp = {.attack = 0.4, .decay = 0.5, .sustain = 0.8, .release = 0.6}, .cutoff = 1400, .voices = 3, .detune = 0.25}, chords, 0, 20, 0.12f);
    const Synth lead{.wave = Wave::Saw, .amp = {.attack = 0.02, .decay = 0.2, .sustain = 0.7, .release = 0.25}, .cutoff = 2600, .voices = 3, .detune = 0.2, .vibrato = 0.2};
    PlayMotif(song, lead, chords, {{0, 6, 6}, {6, 2, 5}, {8, 4, 7}, {12, 4, 8}, {16, 8, 7}, {24, 6, 6}, {30, 2, 5}}, 8, 20, 0.0f, 0.15f);
    song.Pump(0.4f);
    return song.Finish(3, 0.4f, 0.28f);
}

}  // namespace

Buffer MakeMusic(Audio::MusicClipName name) {
    using Audio::MusicClipName;
    switch (name) {
        case MusicClipName::MainMenuMusic: return MainMenu();
        case MusicClipName::RunMusic: return Run();
        case MusicClipName::JumpMusic: return Jump();
        case MusicClipName::FutureTwistMusic: return FutureTwist();
        case MusicClipName::None: break;
    }
    throw std::logic_error("no recipe for music " + std::string(Audio::ToString(name)));
}

}  // namespace audiogen
