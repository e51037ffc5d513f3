// pockettrio-splashgen: makes the publisher splash clip. It builds a title card as an engine
// scene, renders it frame by frame in an offscreen window, reads each finished picture back and
// encodes the pictures, with a short synthesised chime, into one video file.
//   pockettrio-splashgen --out DIR     writes DIR/Video/PublisherSplash.mkv
#include "engine/app/install.h"
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/color.h"
#include "engine/render/gl_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/group.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "engine/video/video_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

using engine::Rgb;
namespace build = engine::build;

// Draws the card once per video frame and keeps the pictures in memory until the clip is written.
// main sets up the engine before it builds the scene, then repeats pose, capture request, one
// engine frame and pick-up for each picture. WriteVideo later asks for pictures by index and
// HalveInto shrinks them on demand. Pose works from the frame number alone, and Chime takes its
// length from the same constants as the picture, so sound and picture end together.
constexpr int kWidth = 540;
constexpr int kHeight = 960;
// The clip is stored at half the window's size: a quarter of the decoding and uploading per frame
// while start-up loads beneath it, and a title card loses nothing by it.
constexpr int kClipWidth = kWidth / 2;
// Gives 270x480. Both window sides must stay even, as HalveInto reads blocks of 2x2 pixels.
constexpr int kClipHeight = kHeight / 2;
constexpr int kFrameRate = 24;
constexpr int kFrames = 36;  // 1.5 s: the clip must not hold up a cold start
constexpr int kSampleRate = 44100;

// Pointers to the parts that Pose moves. The scene owns the nodes and components, so these are
// valid only as long as it keeps them.
struct TitleCard {
    engine::Group* card = nullptr;
    engine::Node* cardNode = nullptr;
    engine::UiRect* underline = nullptr;
};

TitleCard BuildTitleCard(engine::Scene& scene) {
    engine::Node& canvas = scene.CreateNode("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::UiRect>().Stretch();
    engine::Node& back = canvas.AddChild("Back");
    back.AddComponent<engine::UiRect>().Stretch();
    build::Rounded(back, 0.0f, Rgb(0x241f3d));

    TitleCard title;
    engine::Node& card = canvas.AddChild("Card");
    card.AddComponent<engine::UiRect>().Place({0.5f, 0.5f}, {860.0f, 520.0f});
    title.card = &card.AddComponent<engine::Group>();
    title.cardNode = &card;
    build::Rounded(card, 64.0f, Rgb(0xffffff));
    build::Text(build::Box(card, "Name", {40, 250, 820, 420}), "TARVEX", 150.0f, Rgb(0x3a3357), engine::FontFace::Bold,
                engine::HAlign::Center);
    build::Text(build::Box(card, "Presents", {40, 90, 820, 170}), "Studio games · presents", 48.0f, Rgb(0x6e6690),
                engine::FontFace::Regular, engine::HAlign::Center);
    // This box is 460 wide and 20 high with its middle at x 430, half the card's width. Pose
    // repeats these figures, so a change here needs one there.
    engine::Node& line = build::Box(card, "Underline", {200, 205, 660, 225});
    title.underline = line.GetComponent<engine::UiRect>();
    build::Rounded(line, 10.0f, Rgb(0xff7a6e));
    return title;
}

// 2x2 box filter, channel by channel.
void HalveInto(const engine::Bitmap& picture, std::uint32_t* out) {
    for (int y = 0; y < kClipHeight; ++y) {
        for (int x = 0; x < kClipWidth; ++x) {
            std::uint32_t pixel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                std::uint32_t sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += (picture.pixels[static_cast<std::size_t>((2 * y + dy) * kWidth + 2 * x + dx)] >> shift) & 0xffu;
                // Adding 2 rounds to the nearest value: 10, 10, 11 and 11 sum to 42, and 44 / 4
                // gives 11. Four times 255 gives 1022 / 4 = 255, so a channel cannot spill into
                // the next.
                pixel |= ((sum + 2) / 4) << shift;
            }
            // The caller's buffer must hold kClipWidth * kClipHeight pixels; rows follow each
            // other without gaps.
            out[y * kClipWidth + x] = pixel;
        }
    }
}

// Starts fast and settles slowly: 0 gives 0, 0.5 gives 0.875 and 1 gives 1. The clamp lets Pose
// pass times before the start or after the end of a movement.
float Ease(float t) { return 1.0f - std::pow(1.0f - std::clamp(t, 0.0f, 1.0f), 3.0f); }

// Card in over the first third, held, out over the last fifth; the underline draws across.
void Pose(TitleCard& title, int frame) {
    // Divided by the last index, 35, and not by 36, so the final frame reaches t = 1 and the card
    // has faded out completely.
    const float t = static_cast<float>(frame) / (kFrames - 1);
    const float in = Ease(t / 0.33f);
    const float out = Ease((t - 0.8f) / 0.2f);
    // The fade in is complete well before the fade out starts at 0.8, so the product follows one
    // of them at a time.
    title.card->SetAlpha(in * (1.0f - out));
    title.cardNode->SetLocalScale(glm::vec3(0.85f + 0.15f * in));
    const float reach = Ease((t - 0.2f) / 0.4f);
    title.underline->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    // The x value plus half the width stays 430 throughout, as 430 - 230 * reach + 230 * reach. At
    // full reach, width 460 and x 200 match the box from BuildTitleCard.
    title.underline->Place({0.0f, 0.0f}, {460.0f * reach, 20.0f}, {430.0f - 230.0f * reach, 215.0f});
}

// Two soft bell notes, a fifth apart, in stereo.
std::vector<std::int16_t> Chime() {
    // Multiplied before dividing to keep the integer result exact: 44100 * 36 / 24 = 66150 sample
    // frames, or 1.5 s.
    const int frames = kSampleRate * kFrames / kFrameRate;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
    // Each pair is a start time in seconds and a pitch in hertz.
    const double notes[2][2] = {{0.15, 659.25}, {0.45, 987.77}};
    for (int i = 0; i < frames; ++i) {
        const double time = static_cast<double>(i) / kSampleRate;
        double value = 0.0;
        for (const auto& note : notes) {
            const double age = time - note[0];
            if (age < 0.0) continue;
            // The note rises over 5 ms, since 0.005 * 200 = 1, because a sudden start would click.
            // It then decays to about 3% after one second.
            const double envelope = std::min(1.0, age * 200.0) * std::exp(-age * 3.5);
            value += envelope * (std::sin(2 * std::numbers::pi * note[1] * age) +
                                 0.3 * std::sin(2 * std::numbers::pi * 2 * note[1] * age));
        }
        // One note reaches at most 1.3, so two stay below 2.6 * 9000 = 23400. The clamp guards the
        // conversion to 16 bits should louder or further notes be added.
        const auto sample = static_cast<std::int16_t>(std::clamp(value * 9000.0, -32767.0, 32767.0));
        samples[static_cast<std::size_t>(i) * 2] = sample;
        samples[static_cast<std::size_t>(i) * 2 + 1] = sample;
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--out" && i + 1 < argc) out = argv[++i];
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: pockettrio-splashgen --out DIR\n");
        return 2;
    }
    try {
        engine::App app{engine::AppOptions{}};
        engine::InstallSubsystems(app);
        auto* renderer = app.GetSubsystem<engine::GlRenderer>();
        if (!renderer) throw std::runtime_error("no GL renderer");
        TitleCard title = BuildTitleCard(engine::Scenes::Active());

        std::vector<engine::Bitmap> pictures;
        for (int frame = 0; frame < kFrames; ++frame) {
            Pose(title, frame);
            // The request has to come before the frame runs, and the pick-up after it, so that
            // picture and pose belong together.
            renderer->RequestCapture();
            app.RunFrames(1);
            auto picture = renderer->TakeCapture();
            // HalveInto indexes with kWidth and kHeight and not with the picture's own size, so a
            // smaller picture would be read past its end.
            if (!picture || picture->width != kWidth || picture->height != kHeight)
                throw std::runtime_error("the offscreen window gave no picture of 540x960");
            // At four bytes a pixel the 36 pictures take about 75 MB until the clip is written.
            pictures.push_back(std::move(*picture));
        }
        engine::VideoTrack track{.width = kClipWidth, .height = kClipHeight, .frameRate = kFrameRate, .frameCount = kFrames};
        // The callback refers to pictures without owning them, so the vector has to outlive the
        // WriteVideo call below.
        track.drawFrame = [&](int index, std::uint32_t* rgba) { HalveInto(pictures[static_cast<std::size_t>(index)], rgba); };
        track.sampleRate = kSampleRate;
        track.samples = Chime();
        std::filesystem::create_directories(out / "Video");
        engine::WriteVideo(out / "Video" / "PublisherSplash.mkv", track);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "splashgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
