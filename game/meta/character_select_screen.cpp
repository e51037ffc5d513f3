/*
 * Builds the character selection screen and carries a tap through it. A cell reports the tap by an
 * event shared across the App; the grid's controller moves the highlight and passes the character
 * id on; the screen then shows that character's name and model and sets the select button by
 * ownership. The pick is not stored until that button is pressed. Subscriptions are made in Awake
 * and the grid is built in Start, because building it sends the initial selection down the same
 * path.
 */
#include "game/meta/character_select_screen.h"

#include "game/audio/audio_library.h"
#include "game/localisation/localization_manager.h"
#include "game/meta/character_container_manager.h"
#include "game/meta/character_icons.h"
#include "game/meta/character_preview.h"
#include "game/meta/meta_ui.h"
#include "game/saves/player_data.h"
#include "game/saves/user_data_manager.h"
#include "game/shared/palette.h"
#include "game/ui/portrait_column.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <fmt/format.h>

namespace build = engine::build;
namespace Palette = UI::Palette;
using engine::Node;
using Localisation::LocalizationManager;
using PlayerSavesResource::UserDataManager;

namespace {

constexpr int kColumns = 4;
constexpr glm::vec2 kCell{228.0f, 236.0f};

// Places cells left to right, then down. Index 5 is column 1, row 1, so x = 6 + 1 * 240 = 246 and
// y = -248. Four columns end at 6 + 3 * 240 + 228 = 954, inside the grid's width of 960, and three
// rows take 2 * 248 + 236 = 732 of its height of 750. A change to kCell or kColumns has to keep
// within those limits.
Node& BuildCell(Node& container, int index) {
    const int column = index % kColumns;
    const int row = index / kColumns;
    Node& cell = container.AddChild("Cell" + std::to_string(index));
    cell.AddComponent<engine::UiRect>().Place(
        {0.0f, 1.0f}, kCell,
        {6.0f + static_cast<float>(column) * (kCell.x + 12.0f), -static_cast<float>(row) * (kCell.y + 12.0f)});
    Node& nonSelected = build::Box(cell, "NonSelectedBack", {0, 0, kCell.x, kCell.y});
    build::Rounded(nonSelected, 36.0f, Palette::kWhite);
    Node& selected = build::Box(cell, "SelectedBack", {0, 0, kCell.x, kCell.y});
    build::Rounded(selected, 36.0f, Palette::kCoral);
    build::Rounded(build::Box(selected, "Inner", {8, 8, kCell.x - 8, kCell.y - 8}), 30.0f, engine::Rgb(0xfff1ec));
    Node& pointer = build::Box(cell, "SelectedPointer", {kCell.x * 0.5f - 18, kCell.y - 8, kCell.x * 0.5f + 18, kCell.y + 22});
    build::Rounded(pointer, 14.0f, Palette::kCoral);
    // These two boxes get no background; they hold the icon's two layouts, which Toggle copies
    // from: inset 4 for the selected cell (220 x 228) and inset 18 for the others (192 x 200).
    Node& selectedBox = build::Box(cell, "SelectedImageRect", {4, 4, kCell.x - 4, kCell.y - 4});
    Node& nonSelectedBox = build::Box(cell, "NonSelectedImageRect", {18, 18, kCell.x - 18, kCell.y - 18});
    Node& icon = build::Box(cell, "Icon", {18, 18, kCell.x - 18, kCell.y - 18});
    auto& image = icon.AddComponent<engine::RawImage>();
    // Keeps the icon, which covers much of the cell, from taking taps meant for the cell's button.
    image.SetRaycastTarget(false);
    auto& button = cell.AddComponent<engine::Button>();
    button.SetTarget(nonSelected.GetComponent<engine::Image>());
    cell.AddComponent<CharacterSelectFrame>(CharacterSelectFrame::Parts{image, selected, pointer, nonSelected,
                                                                        *selectedBox.GetComponent<engine::UiRect>(),
                                                                        *nonSelectedBox.GetComponent<engine::UiRect>(), button});
    return cell;
}

}  // namespace

// ---- cell

CharacterSelectFrame::CharacterSelectFrame(const Parts& p)
    : _characterImage(p.characterImage),
      _selectedBack(p.selectedBack),
      _selectedPointerContainer(p.selectedPointerContainer),
      _nonSelectedBack(p.nonSelectedBack),
      _selectedImageRect(p.selectedImageRect),
      _nonSelectedImageRect(p.nonSelectedImageRect),
      _button(p.button),
      _lockedCharacterBackColor(engine::Rgb(0xf2eefa)) {}

void CharacterSelectFrame::Awake() {
    // _isSelected is still empty here, so the call gets past Toggle's early return and puts the
    // cell into its unselected look.
    Toggle(false);
    if (_button) {
        _click = _button->OnClick.Add([this] { Select(); });
    }
}

void CharacterSelectFrame::Init(int heroId, std::shared_ptr<engine::TextureBase> characterIcon, bool isCharacterAvailable) {
    _characterId = heroId;
    if (_characterImage) {
        _characterImage->SetTexture(std::move(characterIcon));
    }
    Tint(isCharacterAvailable);
}

// The color goes on the icon itself, not on a background, whatever the fields are called: white
// for an owned character, a pale lilac for a locked one.
void CharacterSelectFrame::Tint(bool available) {
    if (_characterImage) {
        _characterImage->SetColor(available ? _availableCharacterBackColor : _lockedCharacterBackColor);
    }
}

void CharacterSelectFrame::OnEnable() {
    // Id 0 means Init has not run yet, so there is nothing to look up. On later showings the code
    // below picks up characters unlocked in the meantime and moves the highlight from a merely
    // previewed cell back to the saved character.
    if (_characterId == 0) {
        return;
    }
    Tint(CharacterContainerManager::IsCharacterOpened(_characterId));
    if (_characterId == UserDataManager::UserSelectedCharacterId()) {
        Select();
    }
}

// Applies the look of one state, and returns early if that look is already in place. It raises no
// event, so the grid's controller can call it while handling one.
void CharacterSelectFrame::Toggle(bool isToggled) {
    if (_isSelected && *_isSelected == isToggled) {
        return;
    }
    _isSelected = isToggled;
    if (_selectedBack) {
        _selectedBack->SetActive(isToggled);
    }
    if (_selectedPointerContainer) {
        _selectedPointerContainer->SetActive(isToggled);
    }
    if (_nonSelectedBack) {
        _nonSelectedBack->SetActive(!isToggled);
    }
    const engine::Ref<engine::UiRect>& from = isToggled ? _selectedImageRect : _nonSelectedImageRect;
    if (from && _characterImage) {
        if (auto* rect = _characterImage->GetNode().GetComponent<engine::UiRect>()) {
            // Anchors, position and size describe the layout together, so the three are copied as
            // a set.
            rect->SetAnchors(from->AnchorMin(), from->AnchorMax());
            rect->SetAnchoredPosition(from->AnchoredPosition());
            rect->SetSizeDelta(from->SizeDelta());
        }
    }
}

// Asks to be selected; the highlight changes when the controller answers the event with
// Toggle(true). A tap on the cell that is already selected stops here, so the preview is not set
// up again.
void CharacterSelectFrame::Select() {
    if (_isSelected.value_or(false)) {
        return;
    }
    OnCharacterFrameSelect().Raise(*this);
}

// ---- grid

namespace {
// Kept with the App rather than in a cell, so the controller can subscribe before the first cell
// exists.
struct FrameEvents {
    engine::Event<CharacterSelectFrame&> onCharacterFrameSelect;
};
}  // namespace

engine::Event<CharacterSelectFrame&>& CharacterSelectFrame::OnCharacterFrameSelect() {
    return engine::App::Current().Local<FrameEvents>().onCharacterFrameSelect;
}

void CharactersSelectorController::Awake() {
    _onFrame = CharacterSelectFrame::OnCharacterFrameSelect().Add([this](CharacterSelectFrame& frame) {
        if (_selectedFrame == &frame) {
            return;
        }
        // Cells of another grid (none today) are not ours to highlight.
        if (std::find(_frames.begin(), _frames.end(), &frame) == _frames.end()) {
            return;
        }
        // The old cell is cleared first, and _selectedFrame is set before the id goes out, so a
        // listener that asks for SelectedFrame gets the new cell.
        if (_selectedFrame) {
            _selectedFrame->Toggle(false);
        }
        _selectedFrame = &frame;
        frame.Toggle(true);
        OnCharacterSelectEvent.Raise(frame.CharacterId());
    });
}

// Appends cells without clearing earlier ones, so a second call would double the grid; the
// screen's _gridBuilt flag prevents that. The order of the list becomes the order of the cells.
void CharactersSelectorController::Initialise(const std::vector<std::shared_ptr<const CharacterData>>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        Node& cell = BuildCell(*_container, static_cast<int>(i));
        auto* frame = cell.GetComponent<CharacterSelectFrame>();
        _frames.emplace_back(frame);
        frame->Init(list[i]->Id(), CharacterIcons::IconOf(list[i]->Id()),
                    CharacterContainerManager::IsCharacterOpened(list[i]->Id()));
    }
    // Selects the saved character by the same event as a tap. The handler ignores a frame it can't
    // find in _frames, so the cells must be stored by now. If no cell has the saved id, nothing
    // gets highlighted.
    for (auto& frame : _frames) {
        if (frame && frame->CharacterId() == UserDataManager::UserSelectedCharacterId()) {
            frame->Select();
        }
    }
}

CharacterSelectFrame* CharactersSelectorController::FrameOf(int id) const {
    for (const auto& f : _frames) {
        if (f && f->CharacterId() == id) {
            return f.Get();
        }
    }
    return nullptr;
}

// ---- screen

CharacterSelectScreenController::CharacterSelectScreenController(engine::Label& characterCountLabel,
                                                                 engine::Button& selectCharacterButton,
                                                                 CharacterInfoView& infoView,
                                                                 CharactersSelectorController& selector,
                                                                 engine::Button& backButton)
    : _characterCountLabel(characterCountLabel),
      _selectCharacterButton(selectCharacterButton),
      _infoView(infoView),
      _selector(selector),
      _backButton(backButton) {}

// Boxes are given as left, bottom, right and top on a page of 1080 x 1920. The parts are built
// before the controller because its constructor takes references to them.
Node& CharacterSelectScreenController::BuildTemplate(Node& parent) {
    Node& root = parent.AddChild("CharacterSelectScreen");
    root.AddComponent<engine::UiRect>().Stretch();
    root.AddComponent<engine::Image>().SetColor(engine::Rgb(0xf6f1ff, 0.97f));
    build::Text(build::Box(root, "Title", {60, 1770, 760, 1870}), LocalizationManager::GetPhrase(EPhrase::SelectCharacter), 64.0f,
                Palette::kInk, engine::FontFace::Bold, engine::HAlign::Left);
    Node& countBox = build::Box(root, "Count", {780, 1775, 1020, 1865});
    build::Rounded(countBox, 45.0f, Palette::kSun);
    // Starts empty; OnEnable writes the count when the screen is shown.
    engine::Label& count = build::Text(build::Box(countBox, "Label", {10, 6, 230, 84}), "", 48.0f, engine::Rgb(0x8a5a00),
                                       engine::FontFace::Bold, engine::HAlign::Center);
    Node& stage = build::Box(root, "Stage", {250, 1230, 830, 1750});
    build::Rounded(stage, 60.0f, Palette::kWhite);
    BuildCharacterPicture(stage, {20, 20, 560, 500});
    CharacterInfoView& info = BuildCharacterInfo(root, {140, 1070, 940, 1225});
    Node& grid = build::Box(root, "Grid", {60, 300, 1020, 1050});
    auto& selector = grid.AddComponent<CharactersSelectorController>(grid);
    engine::Button& select = build::PushButton(root, "Select", LocalizationManager::GetPhrase(EPhrase::Yeah),
                                               {360, 110, 1020, 250}, Palette::kCoral, Palette::kWhite);
    engine::Button& back = build::PushButton(root, "Back", "<", {60, 110, 300, 250}, Palette::kWell, Palette::kInk);
    // In a wide window the character stands on the left at full size and the grid on the right.
    root.AddComponent<UI::PortraitColumn>(glm::vec2{1080.0f, 1920.0f})
        .SetWide({1920.0f, 1080.0f}, {{"Title", {60, 960}},
                                      {"Count", {1600, 965}},
                                      {"Stage", {170, 400}},
                                      {"CharacterInfo", {60, 220}},
                                      {"Grid", {880, 200}},
                                      {"BackLip", {100, 50}},
                                      {"Back", {100, 60}},
                                      {"SelectLip", {1180, 50}},
                                      {"Select", {1180, 60}}});
    root.AddComponent<CharacterSelectScreenController>(count, select, info, selector, back);
    return root;
}

void CharacterSelectScreenController::Awake() {
    // A tap and the grid's initial selection both arrive here, so Preview is the one place that
    // changes the shown character.
    _onSelect = _selector->OnCharacterSelectEvent.Add([this](int id) { Preview(id); });
    _select = _selectCharacterButton->OnClick.Add([this] { SelectCharacter(); });
    if (_backButton) {
        _back = _backButton->OnClick.Add([this] { HideScreen(); });
    }
}

void CharacterSelectScreenController::OnDestroy() {
    _onSelect.Reset();
    _select.Reset();
    _back.Reset();
}

void CharacterSelectScreenController::Start() {
    if (!_gridBuilt) {
        _gridBuilt = true;
        _selector->Initialise(CharacterContainerManager::GetListOfAllCharactersData());
    }
}

// The counts are read afresh at each showing, and the preview returns to the saved character even
// if another was on show when the screen was closed. With 5 of 12 owned the label reads "5/12".
void CharacterSelectScreenController::OnEnable() {
    if (_characterCountLabel) {
        _characterCountLabel->SetText(fmt::format("{}/{}",
                                                  CharacterContainerManager::GetOpenedCharacterCount(ECharacterRarity::None),
                                                  CharacterContainerManager::GetAllCharacterCount(ECharacterRarity::None)));
    }
    Preview(UserDataManager::UserSelectedCharacterId());
    // The voice line is optional: an exception from it is logged and the screen stays usable.
    try {
        using Audio::EVoiceClipName;
        Audio::AudioLibrary::PlayVoice({EVoiceClipName::Characters1, EVoiceClipName::Characters2, EVoiceClipName::Characters3});
    } catch (const std::exception& e) {
        engine::log::Error("[Characters] {}", e.what());
    }
}

// An unknown id changes nothing, not even _selectedCharacterId. A known one is remembered even if
// locked, so the name, the model and the select button refer to the same character.
void CharacterSelectScreenController::Preview(int id) {
    if (!CharacterContainerManager::HasCharacterData(id)) {
        return;
    }
    _selectedCharacterId = id;
    const CharacterData& data = CharacterContainerManager::GetCharacterData(id);
    const bool owned = CharacterContainerManager::IsCharacterOpened(id);
    if (_infoView) {
        _infoView->SetInfo(data.GetLocalisedName(LocalizationManager::SelectedLanguage()), data.Rarity());
    }
    if (_selectCharacterButton) {
        ShowPushButton(*_selectCharacterButton, owned);
    }
    RenderCharacterController::SetCharacter(data, owned);
}

void CharacterSelectScreenController::SelectCharacter() {
    // The button already follows ownership; checking again here keeps a locked id from being
    // stored if the method is reached while the button is still up.
    if (!CharacterContainerManager::IsCharacterOpened(_selectedCharacterId)) {
        engine::log::Error("This character is closed, you can't select him");
        return;
    }
    // Has to come before the save below, which hands back the opened list unchanged and is made
    // for the sake of this new id.
    UserDataManager::SetUserSelectedCharacterId(_selectedCharacterId);
    // The store writes a selection only with its next save; make that save now, so a player who
    // picks a character and closes the game keeps the pick.
    PlayerSavesResource::PlayerData::SaveOpenedCharacter(PlayerSavesResource::PlayerData::GetOpenedCharactersId());
    HideScreen();
}
