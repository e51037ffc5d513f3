/*
 * Plays a clip once into a texture, paced by a clock that adds up unscaled frame time. Prepare
 * opens the decoder and gives the sound to an AudioSource on the same node, Play starts clock and
 * sound, and Update copies pictures as they fall due. The end of the clip, Stop and a decoding
 * error all go through Finish, after which Play does nothing.
 */
#include "engine/video/video_player.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/video/video_file.h"

#include <algorithm>
#include <exception>

namespace engine {

VideoPlayer::VideoPlayer(std::filesystem::path path) : _path(std::move(path)) {}

VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::Prepare() {
    if (_decoder) return true;
    // A failed attempt is remembered, so the file is not opened and logged again.
    if (!_error.empty()) return false;
    try {
        auto decoder = std::make_unique<VideoDecoder>(_path);
        _length = decoder->Duration();
        if (AudioSource* source = GetNode().GetComponent<AudioSource>()) {
            ClipPtr sound = decoder->DecodeAudio();
            source->SetClip(std::move(sound));
        }
        const Renderer* renderer = Screen::CurrentRenderer();
        // When pictures are not decoded, the clock and sound still run, so the clip finishes on
        // time.
        _decodePictures = renderer && renderer->DrawsPixels();
        _texture = std::make_shared<Texture>(decoder->Width(), decoder->Height());
        _next.assign(static_cast<std::size_t>(decoder->Width()) * decoder->Height(), 0u);
        // Stored last, because a non-null decoder marks a complete preparation.
        _decoder = std::move(decoder);
        return true;
    } catch (const std::exception& error) {
        _error = error.what();
        log::Error("[Video] {}", _error);
        return false;
    }
}

void VideoPlayer::Play() {
    if (_playing || _finished || !Prepare()) return;
    _playing = true;
    _clock = 0.0;
    if (AudioSource* source = GetNode().GetComponent<AudioSource>()) source->Play();
}

void VideoPlayer::Stop() {
    if (_playing) Finish();
}

void VideoPlayer::Update() {
    if (!_playing) return;
    _clock += Time::UnscaledDeltaTime();
    if (_decodePictures) {
        try {
            // Show the last picture that is due; skip, without drawing, those a slow frame passed.
            bool shown = false;
            for (;;) {
                // A decoded picture that is not yet due waits in _next across updates. With
                // pictures at 0.067, 0.1 and 0.133 and the clock at 0.11, the first two are copied
                // and the third waits.
                if (!_haveNext) {
                    const auto at = _decoder->NextFrame(_next.data());
                    if (!at) break;
                    _nextFrameTime = *at;
                    _haveNext = true;
                }
                if (_nextFrameTime > _clock) break;
                std::copy(_next.begin(), _next.end(), _texture->Pixels());
                _haveNext = false;
                shown = true;
                ++_framesShown;
            }
            if (shown) _texture->Touch(0, _texture->Height());
        } catch (const std::exception& error) {
            _error = error.what();
            log::Error("[Video] {}", _error);
            Finish();
            return;
        }
    }
    if (_clock >= _length) Finish();
}

void VideoPlayer::Finish() {
    _playing = false;
    _finished = true;
    if (AudioSource* source = GetNode().GetComponent<AudioSource>()) source->Stop();
    // Moved out first, so the callback may assign a new onFinished.
    if (auto done = std::move(onFinished)) done();
}

void VideoPlayer::OnDestroy() { _decoder.reset(); }

}  // namespace engine
