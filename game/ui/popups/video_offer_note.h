#pragma once
// The line under a video offer that says why it cannot be taken: "Videos need an internet
// connection" while there is no network (the offer then only leads to the no-connection message),
// or, once a video could not play, that the player may try again or take the other choice.
//
//   VideoOfferNote& note = VideoOfferNote::Build(frame.panel, {60, 260, 840, 320});
//   note.ShowFailed(true);  // after a Failed result

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <glm/vec4.hpp>

namespace engine {
class Node;
}

namespace UI::Popups {

class VideoOfferNote final : public engine::Component {
public:
    VideoOfferNote(engine::Node& noConnection, engine::Node& failed);

    // The two lines in `box` of `parent`, both hidden until the first frame.
    static VideoOfferNote& Build(engine::Node& parent, glm::vec4 box);

    void ShowFailed(bool failed) { _videoFailed = failed; }
    bool NoConnectionShown() const;
    bool FailedShown() const;

    void Update() override;

private:
    engine::Ref<engine::Node> _noConnection;
    engine::Ref<engine::Node> _failedLine;
    bool _videoFailed = false;  // set by the popup after a video that could not play
};

}  // namespace UI::Popups
