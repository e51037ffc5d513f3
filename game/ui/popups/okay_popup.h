#pragma once
// The one-button message popup: a title, a message and OK. OK closes it, then runs the action given
// to Initialize, if any.
//
//   auto& popup = PopupsController::Instance().Show<OkayPopup>();
//   popup.Initialize("Title", "Message", [] { ... });

#include "game/ui/popups/base_popup.h"

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Button;
class Label;
class Node;
}  // namespace engine

namespace UI::Popups {

class OkayPopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "OkayPopup";

    OkayPopup(engine::Label& titleLabel, engine::Label& messageLabel, engine::Button& okButton);

    // The template "Popups/OkayPopup".
    static engine::Node& BuildTemplate(engine::Node& parent);

    void Initialize(std::string title, std::string message, std::function<void()> onClick = {});

    engine::Label* TitleLabel() const { return _titleLabel.Get(); }
    engine::Label* MessageLabel() const { return _messageLabel.Get(); }
    engine::Button* OkButton() const { return _okButton.Get(); }
    engine::Button* BackButton() const override { return _okButton.Get(); }
    engine::Button* DefaultButton() const override { return _okButton.Get(); }

    void Awake() override;

private:
    engine::Ref<engine::Label> _titleLabel;
    engine::Ref<engine::Label> _messageLabel;
    engine::Ref<engine::Button> _okButton;
    engine::Subscription _okCloses;   // added in Awake, so OK closes the popup before anything else runs
    engine::Subscription _okClicked;  // the caller's action, set by Initialize
};

}  // namespace UI::Popups
