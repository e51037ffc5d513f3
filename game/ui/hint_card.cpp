#include "game/ui/hint_card.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "game/localisation/localization_manager.h"
#include "game/shared/palette.h"
#include "game/ui/tap_input.h"

namespace UI {

namespace build = engine::build;
using Localisation::LocalizationManager;

namespace {
constexpr std::size_t kHintRoom = 400;  // bytes: every phrase is under 120 in both languages
}  // namespace

HintCard::HintCard(const HintCardDef& def, const Parts& parts)
    : _def(def), _card(parts.card), _text(parts.text), _continueText(parts.continueText) {}

void HintCard::Show(std::string_view text) {
    _text->AssignText(text);
    _continueText->AssignText(
        LocalizationManager::PhraseText(TapInput::Wording(EPhrase::TapToContinue, EPhrase::ClickToContinue)));
    const glm::ivec2 screen = engine::Screen::Size();
    const float margin = screen.x > screen.y && _def.wideMargin >= 0.0f ? _def.wideMargin : _def.margin;
    const bool top = _def.side == HintSide::Top;
    if (auto* rect = _card->GetComponent<engine::UiRect>()) {
        rect->SetAnchoredPosition({0.0f, top ? -margin : margin});
    }
    GetNode().SetActive(true);
}

void HintCard::Hide() { GetNode().SetActive(false); }

bool HintCard::Shown() const { return GetNode().ActiveInTree(); }

void HintCard::OnEnable() { _shownAt = engine::Time::RealTime(); }

void HintCard::Update() {
    if (TapInput::AnyKeyDown()) {
        Dismiss();
    }
}

void HintCard::OnPointerDown(const engine::PointerData& data) {
    TapInput::NoteTouch(data);
    Dismiss();
}

void HintCard::Dismiss() {
    if (!Shown() || engine::Time::RealTime() - _shownAt < _def.armSeconds) {
        return;
    }
    Hide();
    OnDismissEvent.Raise();
}

HintCard& BuildHintCard(engine::Node& safe, const HintCardDef& def) {
    engine::Node& catcher = safe.AddChild("Hint");
    catcher.AddComponent<engine::UiRect>().Stretch();
    // A light dim, and a raycast target: presses anywhere land here while the hint shows.
    catcher.AddComponent<engine::Image>().SetColor(engine::Rgb(0x231d38, 0.18f));

    const bool top = def.side == HintSide::Top;
    engine::Node& card = catcher.AddChild("Card");
    card.AddComponent<engine::UiRect>().Place({0.5f, top ? 1.0f : 0.0f}, {def.width, def.height},
                                              {0.0f, top ? -def.margin : def.margin});
    build::Rounded(card, 56.0f, Palette::kPanel);
    build::Rounded(
        build::Box(card, "Accent", {def.width * 0.5f - 50.0f, def.height - 26.0f, def.width * 0.5f + 50.0f, def.height - 14.0f}),
        6.0f, Palette::kCoral);
    engine::Label& text = build::Text(build::Box(card, "Text", {50, 100, def.width - 50, def.height - 36}), "", def.fontSize,
                                      Palette::kInk, engine::FontFace::Bold, engine::HAlign::Center);
    text.SetWrap(true);
    // A hint longer than its card has room for drops its font rather than spilling onto the
    // continue line or past the card; the card's height sets how many lines a hint may take.
    text.SetOverflow(engine::Overflow::Shrink);
    engine::Label& more = build::Text(build::Box(card, "Continue", {50, 28, def.width - 50, 92}), "", 38.0f, Palette::kCoral,
                                      engine::FontFace::Bold, engine::HAlign::Center);
    // Room for any hint and continue line, so that a hint shown during play allocates nothing.
    text.ReserveText(kHintRoom);
    more.ReserveText(kHintRoom / 4);
    auto& hint = catcher.AddComponent<HintCard>(def, HintCard::Parts{card, text, more});
    catcher.SetActive(false);
    return hint;
}

}  // namespace UI
