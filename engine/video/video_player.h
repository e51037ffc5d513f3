#pragma once
// Plays one clip once: pictures into a Texture (shown by a RawImage), sound through an AudioSource
// on the same node. The clock is the app's unscaled frame time, so a headless app (virtual clock)
// ends a clip on time without waiting for real time; without a renderer that draws, no picture is
// decoded at all.
//
//   auto& player = node.AddComponent<engine::VideoPlayer>(path);
//   if (player.Prepare()) { image.SetTexture(player.GetTexture()); player.Play(); }
//   ... player.IsPlaying() turns false once, and onFinished runs, when the clip is over.
//
// A file that cannot be read logs one error naming it; Error() keeps it and the player never plays.
// Main thread only.

#include "engine/core/component.h"
#include "engine/render/texture.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class AudioSource;
class VideoDecoder;

class VideoPlayer final : public Component {
public:
    explicit VideoPlayer(std::filesystem::path path);
    ~VideoPlayer() override;

    // Opens the file and reads its sound track; true when it can play. Idempotent.
    bool Prepare();
    bool IsPrepared() const { return _decoder != nullptr; }
    const std::string& Error() const { return _error; }

    void Play();
    bool IsPlaying() const { return _playing; }
    bool Finished() const { return _finished; }
    // Ends playback now, as if the clip were over.
    void Stop();

    // Seconds; 0 until prepared.
    double Length() const { return _length; }
    double Time() const { return _clock; }
    // Pictures shown so far.
    int FramesShown() const { return _framesShown; }
    const std::shared_ptr<Texture>& GetTexture() const { return _texture; }

    std::function<void()> onFinished;

    void Update() override;
    void OnDestroy() override;

private:
    void Finish();

    std::filesystem::path _path;
    std::unique_ptr<VideoDecoder> _decoder;
    std::shared_ptr<Texture> _texture;
    std::string _error;
    double _length = 0.0;
    double _clock = 0.0;
    double _nextFrameTime = 0.0;  // of the picture decoded ahead, not yet shown
    bool _haveNext = false;
    bool _decodePictures = true;
    bool _playing = false;
    bool _finished = false;
    int _framesShown = 0;
    std::vector<std::uint32_t> _next;
};

}  // namespace engine
