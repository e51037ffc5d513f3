/*
 * Plays a clip on a clock of its own, with an OpenAL voice as an optional follower. State and
 * position come from _state, _startedAt and _pausedAt, not from OpenAL, so a source without a
 * voice still advances and ends on time. Play and Resume start a voice if one can be had, while
 * Stop, a clip change or the end of the clip gives it back. Changes to volume, looping or distance
 * go to a held voice at once, and Refresh keeps its gain and position current.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_system.h"
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Half a microsecond: a clip of exactly N frames' length ends on the N-th frame, not one later.
constexpr double kClockSlack = 5e-7;

// Without an App the clock stands at 0.
double Now() { return App::TryCurrent() ? Time::RealTime() : 0.0; }

AudioSystem::Backend* CurrentBackend() {
    AudioSystem* system = AudioSystem::Current();
    return system ? &system->GetBackend() : nullptr;
}

float Master() {
    const AudioSystem* system = AudioSystem::Current();
    return system ? system->MasterVolume() : 1.0f;
}

}  // namespace

AudioSource::AudioSource(AudioSourceDef def) : _def(std::move(def)) {
    _def.volume = std::clamp(_def.volume, 0.0f, 1.0f);
    // The list holds a raw pointer, which the destructor must remove before the object is gone.
    audio::Sources().push_back(this);
}

AudioSource::~AudioSource() {
    std::erase(audio::Sources(), this);
    ReleaseVoice();
}

void AudioSource::SetClip(ClipPtr clip) {
    if (clip == _def.clip) {
        return;
    }
    // Stops before the clip is replaced, because the voice still has the old clip's buffer
    // attached and OpenAL won't delete a buffer in use.
    Stop();
    _def.clip = std::move(clip);
}

double AudioSource::ClipLength() const { return _def.clip ? _def.clip->Length() : 0.0; }

void AudioSource::SetVolume(float volume) {
    _def.volume = std::clamp(volume, 0.0f, 1.0f);
    ApplySettings();
}

void AudioSource::SetLoop(bool loop) {
    if (loop == _def.loop) {
        return;
    }
    // Keep the position into the clip: a looping source that turns off finishes its current pass.
    if (_state == State::Playing) {
        // Read while the old loop flag still applies. Looping a 2 s clip for 5 s gives position 1,
        // so the start moves to 1 s ago and the clip ends 1 s from now. With the old start, 5 s
        // would already count as past the end.
        const double at = ClockTime();
        _def.loop = loop;
        _startedAt = Now() - at;
    } else {
        _def.loop = loop;
    }
    ApplySettings();
}

void AudioSource::SetSpatial(bool spatial) {
    _def.spatial = spatial;
    if (_voice && _voice->bound && _def.clip) {
        // A stereo clip plays from its mono mix in 3D: restart the voice on the right buffer.
        const double at = ClockTime();
        // ReleaseVoice leaves _state alone, but StartVoice always plays, so a paused source has to
        // be paused again afterwards.
        const State state = _state;
        ReleaseVoice();
        if (state != State::Stopped) {
            StartVoice(at);
            if (state == State::Paused && _voice) {
                alSourcePause(_voice->source);
            }
        }
    }
    ApplySettings();
}

void AudioSource::SetDistances(float minDistance, float maxDistance) {
    _def.minDistance = std::max(0.0f, minDistance);
    // The maximum never falls below the minimum: (5, 2) is stored as 5 and 5.
    _def.maxDistance = std::max(_def.minDistance, maxDistance);
    ApplySettings();
}

// Always starts from the beginning, even when playing or paused. The old voice goes first because
// StartVoice does nothing while one is held.
void AudioSource::Play() {
    if (!_def.clip) {
        return;
    }
    _state = State::Playing;
    _startedAt = Now();
    _pausedAt = 0;
    ReleaseVoice();
    StartVoice(0.0);
}

void AudioSource::Pause() {
    // Asks the clock, not _state, so a clip that has run out since the last Refresh can't be
    // paused.
    if (ClockState() != State::Playing) {
        return;
    }
    // Must be read before _state changes, since ClockTime returns the old _pausedAt once the state
    // is Paused.
    _pausedAt = ClockTime();
    _state = State::Paused;
    if (_voice) {
        alSourcePause(_voice->source);
    }
}

void AudioSource::Resume() {
    if (_state != State::Paused) {
        return;
    }
    _state = State::Playing;
    // Moves the start so that the pause doesn't count: paused at 1.5 and resumed at time 10, the
    // start becomes 8.5 and the position is 1.5 again.
    _startedAt = Now() - _pausedAt;
    if (_voice) {
        alSourcePlay(_voice->source);
    } else {
        // No voice was free earlier, so this tries again from the paused position.
        StartVoice(_pausedAt);
    }
}

void AudioSource::Stop() {
    _state = State::Stopped;
    _pausedAt = 0;
    ReleaseVoice();
}

// Resets the clock and the voice together and keeps the state: a paused source stays paused, now
// at 0.
void AudioSource::Rewind() {
    switch (ClockState()) {
        case State::Playing:
            _startedAt = Now();
            break;
        case State::Paused:
            _pausedAt = 0;
            break;
        case State::Stopped:
            return;
    }
    if (_voice) {
        alSourcef(_voice->source, AL_SEC_OFFSET, 0.0f);
    }
}

bool AudioSource::IsPlaying() const { return ClockState() == State::Playing; }

bool AudioSource::IsPaused() const { return ClockState() == State::Paused; }

double AudioSource::Time() const { return ClockTime(); }

void AudioSource::OnDisable() { Stop(); }

// Works out the end without changing anything: a 2 s clip started at 10 reads as Stopped from 12
// on, while _state stays Playing until Refresh calls Stop. Looping and paused sources don't time
// out.
AudioSource::State AudioSource::ClockState() const {
    if (_state == State::Playing && !_def.loop && Now() - _startedAt + kClockSlack >= ClipLength()) {
        return State::Stopped;
    }
    return _state;
}

double AudioSource::ClockTime() const {
    switch (ClockState()) {
        case State::Stopped:
            return 0.0;
        case State::Paused:
            return _pausedAt;
        case State::Playing:
            break;
    }
    // Never negative, even if Now has dropped to 0 because the App is gone.
    const double elapsed = std::max(0.0, Now() - _startedAt);
    const double length = ClipLength();
    // The length test keeps fmod from dividing by zero on an empty clip.
    return _def.loop && length > 0 ? std::fmod(elapsed, length) : elapsed;
}

// Needs a clip: Play and SetSpatial check for one, and a paused source still has the one it was
// played with.
void AudioSource::StartVoice(double offset) {
    AudioSystem::Backend* backend = CurrentBackend();
    if (!backend || _voice) {
        return;
    }
    _voice = backend->Acquire();
    if (!_voice) {
        return;
    }
    _voice->bound = _def.clip->Buffers().For(*_def.clip, _def.spatial, backend->device);
    alSourcei(_voice->source, AL_BUFFER, static_cast<ALint>(_voice->bound));
    // Settings and position come before playing, because a pooled voice arrives with gain 0 and
    // the distances of its last user.
    ApplySettings();
    PlaceVoice();
    alSourcef(_voice->source, AL_SEC_OFFSET, static_cast<float>(offset));
    alSourcePlay(_voice->source);
}

void AudioSource::ReleaseVoice() {
    if (!_voice) {
        return;
    }
    if (AudioSystem::Backend* backend = CurrentBackend()) {
        backend->Release(std::move(_voice));
    }
    // Without a system there is no pool to return to, so the voice is destroyed here.
    _voice.reset();
}

void AudioSource::ApplySettings() {
    if (!_voice) {
        return;
    }
    const ALuint s = _voice->source;
    alSourcef(s, AL_GAIN, _def.volume * Master());
    alSourcei(s, AL_LOOPING, _def.loop ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_REFERENCE_DISTANCE, _def.minDistance);
    alSourcef(s, AL_MAX_DISTANCE, _def.maxDistance);
    // A non-spatial source is placed relative to the listener at distance 0, so it doesn't fade or
    // pan as the listener moves.
    alSourcei(s, AL_SOURCE_RELATIVE, _def.spatial ? AL_FALSE : AL_TRUE);
    if (!_def.spatial) {
        alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
}

void AudioSource::Refresh(float masterVolume) {
    // The two differ only when the clip has run out but nobody has called Stop yet.
    if (_state == State::Playing && ClockState() == State::Stopped) {
        Stop();  // the clip ran out: its voice goes back to the pool
        return;
    }
    if (!_voice) {
        return;
    }
    alSourcef(_voice->source, AL_GAIN, _def.volume * masterVolume);
    PlaceVoice();
}

// Both callers make sure a voice is held, so it isn't checked here.
void AudioSource::PlaceVoice() {
    if (!_def.spatial) {
        return;
    }
    const glm::vec3 p = GetNode().WorldPosition();
    const float in[3] = {p.x, p.y, p.z};
    float out[3];
    audio::ToAl(in, out);
    alSource3f(_voice->source, AL_POSITION, out[0], out[1], out[2]);
}

AudioListener::AudioListener() { audio::Listeners().push_back(this); }

AudioListener::~AudioListener() { std::erase(audio::Listeners(), this); }

}  // namespace engine
