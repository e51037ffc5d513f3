/*
 * Wraps OpenAL for the rest of the audio code: it opens devices, uploads clip data and hands out
 * voices. A DeviceContext is held through shared_ptr by the backend, the voices and the clip
 * buffers, so OpenAL ids are released while their device is still open. A source gets a voice from
 * Acquire, binds the buffer that DeviceBuffers::For returns and gives the voice back through
 * Release for reuse. No device or no free voice shows up as a null pointer, not an exception.
 */
#include "engine/audio/audio_device.h"

#include "engine/core/log.h"

namespace engine::audio {
namespace {

// A current context on `device`, or null with the device closed.
ALCcontext* MakeCurrentContext(ALCdevice* device, const ALCint* attributes) {
    // Takes over the device on failure: it is closed here, so a caller that gets null must not
    // close it again.
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return nullptr;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return context;
}

}  // namespace

std::shared_ptr<DeviceContext> DeviceContext::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        return nullptr;
    }
    ALCcontext* context = MakeCurrentContext(device, nullptr);
    return context ? std::shared_ptr<DeviceContext>(new DeviceContext(device, context)) : nullptr;
}

std::shared_ptr<DeviceContext> DeviceContext::OpenLoopback(int sampleRate) {
    // Looked up at run time because loopback is an OpenAL Soft extension; a library without it
    // gives null here.
    const auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    const auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render) {
        return nullptr;
    }
    ALCdevice* device = open(nullptr);
    if (!device) {
        return nullptr;
    }
    // Key and value pairs ended by 0. Stereo shorts must match what Render writes: two
    // std::int16_t per frame, so 512 frames need room for 1024 values.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, sampleRate, 0};
    ALCcontext* context = MakeCurrentContext(device, attributes);
    return context ? std::shared_ptr<DeviceContext>(new DeviceContext(device, context, render)) : nullptr;
}

bool DeviceContext::Render(std::int16_t* stereo, int frames) {
    if (!_render) {
        return false;
    }
    _render(_device, stereo, frames);
    return true;
}

DeviceContext::~DeviceContext() {
    // A context must not be current when it is destroyed. The test leaves another context alone if
    // that one has been made current since.
    if (alcGetCurrentContext() == _context) {
        alcMakeContextCurrent(nullptr);
    }
    alcDestroyContext(_context);
    alcCloseDevice(_device);
}

std::vector<AudioSource*>& Sources() {
    // Built on first call, so it exists however early a source registers. The pointers don't own
    // anything; each source removes its own.
    static std::vector<AudioSource*> sources;
    return sources;
}

std::vector<AudioListener*>& Listeners() {
    static std::vector<AudioListener*> listeners;
    return listeners;
}

}  // namespace engine::audio

namespace engine {

AudioClip::DeviceBuffers::~DeviceBuffers() {
    // Null means nothing was ever uploaded. The member is released only after this body, so the
    // device is still open for the deletes.
    if (context) {
        const ALuint ids[2] = {native, mono};
        for (const ALuint id : ids) {
            if (id) {
                alDeleteBuffers(1, &id);
            }
        }
    }
}

ALuint AudioClip::DeviceBuffers::For(const AudioClip& clip, bool spatial,
                                     const std::shared_ptr<audio::DeviceContext>& ctx) {
    if (context != ctx) {
        // Made for an earlier device (a previous app in the same process): those ids are gone.
        native = mono = 0;
        context = ctx;
    }
    const std::vector<std::int16_t>& s = clip.Samples();
    const auto upload = [&](ALenum format, const std::int16_t* data, std::size_t count) {
        ALuint id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, format, data, static_cast<ALsizei>(count * sizeof(std::int16_t)), clip.SampleRate());
        return id;
    };
    // OpenAL doesn't position stereo buffers in 3D, so only a stereo clip in spatial use needs the
    // mix below.
    if (clip.Channels() == 1 || !spatial) {
        if (!native) {
            native = upload(clip.Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, s.data(), s.size());
        }
        return native;
    }
    if (!mono) {
        std::vector<std::int16_t> mix(clip.FrameCount());
        for (std::size_t i = 0; i < mix.size(); ++i) {
            // Added as int, since two 16-bit samples can overflow: 30000 and 20000 sum to 50000
            // and average to 25000.
            mix[i] = static_cast<std::int16_t>((static_cast<int>(s[2 * i]) + s[2 * i + 1]) / 2);
        }
        mono = upload(AL_FORMAT_MONO16, mix.data(), mix.size());
    }
    return mono;
}

AudioSource::Voice::Voice(std::shared_ptr<audio::DeviceContext> ctx) : context(std::move(ctx)) {
    // Clears any older error, so the check below sees only alGenSources.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        source = 0;  // the device has no voice left
    }
}

AudioSource::Voice::~Voice() {
    if (source) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
    }
}

// Stops first, because OpenAL refuses to change the buffer of a playing source. Distances and
// position keep their old values; StartVoice sets them again before it plays.
void AudioSource::Voice::Clear() {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourcef(source, AL_GAIN, 0.0f);
    bound = 0;
}

std::unique_ptr<AudioSource::Voice> AudioSystem::Backend::Acquire() {
    if (!device) {
        return nullptr;
    }
    // Reusing an idle voice comes first, so the device is asked for a new one only when more
    // sources sound at once than ever before.
    if (!idle.empty()) {
        std::unique_ptr<AudioSource::Voice> voice = std::move(idle.back());
        idle.pop_back();
        return voice;
    }
    auto voice = std::make_unique<AudioSource::Voice>(device);
    // A voice without a source id is dropped here and its destructor has nothing to delete. The
    // warning appears once per backend, not on each try.
    if (!voice->source) {
        if (!warnedFull) {
            log::Warning("[Audio] The sound device has no free voice after {}; further sources play silently", made);
            warnedFull = true;
        }
        return nullptr;
    }
    ++made;
    return voice;
}

void AudioSystem::Backend::Release(std::unique_ptr<AudioSource::Voice> voice) {
    if (!voice) {
        return;
    }
    voice->Clear();
    // Only voices of the present device are pooled, so Acquire can't hand out one that belongs to
    // another context.
    if (voice->context == device) {
        idle.push_back(std::move(voice));
    }
}

}  // namespace engine
