#pragma once
// A sound source on a node. A 2D source plays as it is, at the listener; a 3D source plays from its
// node's world position relative to the AudioListener (the first live one; without one the listener
// stands at the origin facing +Z).
//
// Playback:
//   Play()    from the start of the clip, whatever the state
//   Pause()   a playing source holds its position;  Resume() goes on from there
//   Stop()    back to the start, not playing;       Rewind() back to the start, state kept
// A source that reaches the end of a clip that does not loop stops by itself. IsPlaying() is true
// only while sound is coming out (not while paused). Timing: see audio_system.h. Main thread only.

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

#include <cstdint>
#include <memory>

namespace engine {

struct AudioSourceDef {
    ClipPtr clip;
    float volume = 1.0f;
    bool loop = false;
    bool spatial = false;        // 3D: positioned at the node
    float minDistance = 5.0f;    // 3D: full volume up to here, then it falls off with distance
    float maxDistance = 100.0f;  // 3D: no further fall-off beyond here
};

class AudioSource final : public Component {
public:
    AudioSource() : AudioSource(AudioSourceDef{}) {}
    explicit AudioSource(AudioSourceDef def);
    ~AudioSource() override;

    const ClipPtr& Clip() const { return _def.clip; }
    // Stops the source when the clip changes.
    void SetClip(ClipPtr clip);
    // Seconds; 0 without a clip.
    double ClipLength() const;

    float Volume() const { return _def.volume; }
    // Clamped to [0, 1].
    void SetVolume(float volume);
    bool Loop() const { return _def.loop; }
    void SetLoop(bool loop);
    bool Spatial() const { return _def.spatial; }
    void SetSpatial(bool spatial);
    void SetDistances(float minDistance, float maxDistance);

    // Without a clip Play() does nothing and IsPlaying() stays false.
    void Play();
    void Pause();
    void Resume();
    void Stop();
    void Rewind();
    bool IsPlaying() const;
    bool IsPaused() const;
    // Seconds into the clip.
    double Time() const;

    void OnDisable() override;

    // The device's side of this source; internal to engine/audio.
    struct Voice;
    // Called by the audio system before rendering: ends a clip that has run out, follows the node and
    // the volumes.
    void Refresh(float masterVolume);
    // Gives the device voice back to the pool (the audio system going away, or the source stopping).
    void ReleaseVoice();

private:
    enum class State : std::uint8_t { Stopped, Playing, Paused };
    // The source's own clock, in the App's real seconds: what the silent backend plays by.
    State ClockState() const;
    double ClockTime() const;
    void ApplySettings();
    // Takes a voice from the pool and starts it at `offset` seconds; stays silent without a device.
    void StartVoice(double offset);
    void PlaceVoice();

    AudioSourceDef _def;
    State _state = State::Stopped;
    double _startedAt = 0;  // real time at which the clip's start would have played
    double _pausedAt = 0;   // seconds into the clip while paused
    std::unique_ptr<Voice> _voice;
};

// Marks the node that hears: its world position and facing orient 3D sound. The first one made that
// is live is the one used.
class AudioListener final : public Component {
public:
    AudioListener();
    ~AudioListener() override;
};

}  // namespace engine
