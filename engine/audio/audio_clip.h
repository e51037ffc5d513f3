#pragma once
// Decoded sound: 16-bit samples, mono or stereo, shared read-only by every source that plays it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, int channels, int sampleRate, std::vector<std::int16_t> samples);

    const std::string& Name() const { return _name; }
    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    // Interleaved samples.
    const std::vector<std::int16_t>& Samples() const { return _samples; }
    std::size_t FrameCount() const { return _samples.size() / static_cast<std::size_t>(_channels); }
    // Seconds.
    double Length() const { return static_cast<double>(FrameCount()) / _sampleRate; }

    // Sound-card buffers, made on first use by the device backend (0 when there is no device).
    struct DeviceBuffers;
    DeviceBuffers& Buffers() const { return *_buffers; }

private:
    std::string _name;
    int _channels;
    int _sampleRate;
    std::vector<std::int16_t> _samples;
    std::shared_ptr<DeviceBuffers> _buffers;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// Decoders. They throw std::runtime_error naming the problem for data they cannot read (bad header,
// truncated chunks, more than two channels); the loader turns that into a log line.
ClipPtr DecodeWav(std::string name, std::span<const std::uint8_t> bytes);
ClipPtr DecodeOggVorbis(std::string name, std::span<const std::uint8_t> bytes);

}  // namespace engine
