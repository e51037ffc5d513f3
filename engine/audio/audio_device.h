#pragma once
// The OpenAL side of the audio folder: one device and context, clip buffers and source voices.
// Internal to engine/audio.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>

#include <memory>
#include <vector>

namespace engine::audio {

// An open device with its current context. Shared by the system, every voice and every clip buffer,
// so that the device closes only after the last of them is gone.
class DeviceContext {
public:
    // nullptr when no device opens.
    static std::shared_ptr<DeviceContext> Open();
    // A device that mixes only when Render asks, into memory (stereo, 16-bit). nullptr when the
    // library has no loopback support.
    static std::shared_ptr<DeviceContext> OpenLoopback(int sampleRate);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Loopback devices only; false on others.
    bool Render(std::int16_t* stereo, int frames);

private:
    using RenderFn = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
    DeviceContext(ALCdevice* device, ALCcontext* context, RenderFn render = nullptr)
        : _device(device), _context(context), _render(render) {}
    ALCdevice* _device;
    ALCcontext* _context;
    RenderFn _render;
};

// Every live source, for the system's per-frame refresh, and every listener in order of creation.
std::vector<AudioSource*>& Sources();
std::vector<AudioListener*>& Listeners();

// Our world is left-handed (+Z forward); OpenAL's is right-handed (-Z forward).
inline void ToAl(const float in[3], float out[3]) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = -in[2];
}

}  // namespace engine::audio

namespace engine {

struct AudioClip::DeviceBuffers {
    std::shared_ptr<audio::DeviceContext> context;  // the context the buffers below belong to
    ALuint native = 0;                              // as decoded
    ALuint mono = 0;                                // a mono mix for 3D use of a stereo clip
    ~DeviceBuffers();
    // The buffer to play for `spatial` use on `ctx`; uploads on first use.
    ALuint For(const AudioClip& clip, bool spatial, const std::shared_ptr<audio::DeviceContext>& ctx);
};

struct AudioSource::Voice {
    std::shared_ptr<audio::DeviceContext> context;
    ALuint source = 0;
    ALuint bound = 0;  // the buffer attached now
    explicit Voice(std::shared_ptr<audio::DeviceContext> ctx);
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;
    // Silent, no buffer, default settings: ready for the next source.
    void Clear();
};

// Sources share a pool of device voices: a source holds one only while it plays or is paused, so a
// scene may have far more sources than the device has voices.
struct AudioSystem::Backend {
    std::shared_ptr<audio::DeviceContext> device;  // null on the silent backend
    std::vector<std::unique_ptr<AudioSource::Voice>> idle;
    std::size_t made = 0;
    bool warnedFull = false;

    // nullptr without a device or when the device has no voice left (the source then plays silently).
    std::unique_ptr<AudioSource::Voice> Acquire();
    void Release(std::unique_ptr<AudioSource::Voice> voice);
};

}  // namespace engine
