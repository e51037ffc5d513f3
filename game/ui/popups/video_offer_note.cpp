/*
 * Puts two lines of text in one shared box and picks between them each frame. Build makes both
 * hidden and hands them to the component. ShowFailed only sets a flag; Update combines it with the
 * connection state, so a change appears at the next Update.
 */
#include "game/ui/popups/video_offer_note.h"

#include "game/shared/palette.h"
#include "game/startup/connection_worker.h"
#include "game/ui/popups/end_of_game_look.h"

#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"

namespace UI::Popups {

VideoOfferNote::VideoOfferNote(engine::Node& noConnection, engine::Node& failed)
    : _noConnection(noConnection), _failedLine(failed) {}

VideoOfferNote& VideoOfferNote::Build(engine::Node& parent, glm::vec4 box) {
    engine::Node& note = engine::build::Box(parent, "VideoNote", box);
    // The lines are children of the note, so their box starts from its corner: {60, 260, 840, 320}
    // becomes {0, 0, 780, 60}.
    const glm::vec4 inside{0.0f, 0.0f, box.z - box.x, box.w - box.y};
    engine::Node& noConnection = PhraseText(note, "NoConnection", inside, EPhrase::VideoNeedsConnection,
                                            "Videos need an internet connection", 34.0f, Palette::kCoral)
                                     .GetNode();
    engine::Node& failed = PhraseText(note, "Failed", inside, EPhrase::VideoFailed,
                                      "The video could not play. Try again or collect.", 34.0f, Palette::kCoral)
                               .GetNode();
    // A longer translation shrinks to its band rather than spilling onto the buttons.
    for (engine::Node* line : {&noConnection, &failed}) {
        if (auto* label = line->GetComponent<engine::Label>()) label->SetOverflow(engine::Overflow::Shrink);
    }
    noConnection.SetActive(false);
    failed.SetActive(false);
    return note.AddComponent<VideoOfferNote>(noConnection, failed);
}

bool VideoOfferNote::NoConnectionShown() const { return _noConnection && _noConnection->ActiveSelf(); }
bool VideoOfferNote::FailedShown() const { return _failedLine && _failedLine->ActiveSelf(); }

void VideoOfferNote::Update() {
    const ConnectionWorker* connection = ConnectionWorker::Instance();
    // With no ConnectionWorker instance the note counts as online.
    const bool offline = connection != nullptr && !connection->IsInternetReachable();
    if (_noConnection && _noConnection->ActiveSelf() != offline) _noConnection->SetActive(offline);
    // Both lines fill the same box, so being offline wins. The flag is kept meanwhile: the failure
    // line comes back with the network unless ShowFailed(false) was called.
    const bool failed = _videoFailed && !offline;
    if (_failedLine && _failedLine->ActiveSelf() != failed) _failedLine->SetActive(failed);
}

}  // namespace UI::Popups
