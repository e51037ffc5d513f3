#pragma once
// Video files through FFmpeg's libraries: VideoDecoder reads one clip picture by picture (RGBA8,
// rows top first) and hands its sound track over whole as an AudioClip; WriteVideo encodes pictures
// and a sound track into a Matroska file (MPEG-4 video, 16-bit PCM sound), which is how the build
// makes its clips. Both throw std::runtime_error naming the file when it cannot be read or written.

#include "engine/audio/audio_clip.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class VideoDecoder {
public:
    explicit VideoDecoder(const std::filesystem::path& path);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int Width() const;
    int Height() const;
    double FrameRate() const;
    // Seconds, from the container (or the sound track, or the frame count, when it says nothing).
    double Duration() const;

    // Decodes the next picture into `rgba` (Width() x Height() pixels). Its presentation time in
    // seconds, or nullopt once the clip is over.
    std::optional<double> NextFrame(std::uint32_t* rgba);
    // The whole sound track, read through a second handle on the file; nullptr for a clip without
    // one.
    ClipPtr DecodeAudio() const;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

struct VideoTrack {
    int width = 0;
    int height = 0;
    int frameRate = 30;
    int frameCount = 0;
    // Fills picture `index` (width x height RGBA8 pixels, R in the lowest byte).
    std::function<void(int index, std::uint32_t* rgba)> drawFrame;
    // Interleaved 16-bit sound; empty for none.
    int channels = 2;
    int sampleRate = 44100;
    std::vector<std::int16_t> samples;
};

void WriteVideo(const std::filesystem::path& path, const VideoTrack& track);

}  // namespace engine
