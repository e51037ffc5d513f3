/*
 * Assembles a showcase scene for the interface: a 3D backdrop, a canvas with two screens, and a
 * director that runs them. The screens are static Build functions registered as templates under
 * the same names the ScreensController is given, so registration has to come before a screen is
 * opened. On start the director sets the language, opens the menu and shows a popup. A language
 * switch travels through LocalizationManager's change event to the gallery's own two-language
 * labels and to the director, which refills its popup.
 */
#include "game/scenes/ui_gallery.h"

#include "game/localisation/locale_service.h"
#include "game/localisation/localization_component.h"
#include "game/localisation/localization_manager.h"
#include "game/shared/palette.h"
#include "game/ui/animations/ui_animator_controller.h"
#include "game/ui/animations/ui_scale_animation.h"
#include "game/ui/base_screen.h"
#include "game/ui/popups/okay_popup.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/screens_controller.h"
#include "game/ui/when_clicked.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/light_environment.h"
#include "engine/render/mesh_renderer.h"
#include "engine/storage/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/safe_area_rect.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace scenes {
namespace {

using engine::FontFace;
using engine::HAlign;
using engine::Node;
namespace build = engine::build;
namespace palette = UI::Palette;

// These names are used twice in BuildUiGallery, once to register the Build functions and once in
// the controller's screen list. Both uses must match for a screen to be found.
constexpr std::string_view kHomeTemplate = "Screens/UiGalleryHome";
constexpr std::string_view kBoardTemplate = "Screens/UiGalleryBoard";

using UI::WhenClicked;
using Localisation::LocalizationManager;

// Whatever language is selected, the gallery's own texts know two cases: Spanish, and English for
// the rest.
bool Spanish() { return LocalizationManager::SelectedLanguage() == ELanguage::Spanish; }

// A gallery-only text that has no phrase of its own, in both languages, kept up to date.
class TwoLanguageText final : public engine::Component {
public:
    TwoLanguageText(engine::Label& label, std::string english, std::string spanish)
        : _label(label), _english(std::move(english)), _spanish(std::move(spanish)) {}
    // Refreshes before subscribing because OnDisable drops the subscription: a switch made while
    // this label was disabled went unheard, and the text would otherwise come back in the old
    // language.
    void OnEnable() override {
        Refresh();
        _change = LocalizationManager::OnLanguageChange().Add([this] { Refresh(); });
    }
    // The callback captures this, so the subscription must not outlast the enabled component.
    void OnDisable() override { _change.Reset(); }

private:
    // The label is held through a Ref and checked first, so a refresh after the label has gone
    // does nothing.
    void Refresh() {
        if (_label) {
            _label->SetText(Spanish() ? _spanish : _english);
        }
    }
    engine::Ref<engine::Label> _label;
    std::string _english;
    std::string _spanish;
    engine::Subscription _change;
};

// Binds the label to a phrase by adding a component to the label's own node, and hands the same
// label back so calls can be nested around build::Text.
engine::Label& Phrase(engine::Label& label, EPhrase phrase) {
    label.GetNode().AddComponent<Localisation::LocalizationComponent>(phrase);
    return label;
}

// Like Phrase, but for texts without a phrase entry. Callers may create the label with an empty
// string, since the component writes the text when it is enabled.
engine::Label& Say(engine::Label& label, std::string english, std::string spanish) {
    label.GetNode().AddComponent<TwoLanguageText>(label, std::move(english), std::move(spanish));
    return label;
}

// A button's caption label, to bind to a phrase or a pair of texts.
engine::Label& Caption(engine::Button& button) { return *button.GetNode().Find("Label")->GetComponent<engine::Label>(); }

// Looks the phrases up at the moment of the call and passes them on as they are then, which is why
// the director calls this again after a switch.
void FillDemoPopup(UI::Popups::OkayPopup& popup) {
    popup.Initialize(LocalizationManager::GetPhrase(EPhrase::HavingFun), LocalizationManager::GetPhrase(EPhrase::RateUsText));
}

engine::Ref<UI::Popups::OkayPopup> ShowDemoPopup() {
    auto& popup = UI::Popups::PopupsController::Instance().Show<UI::Popups::OkayPopup>();
    FillDemoPopup(popup);
    return popup;
}

// Anything that is not Spanish switches to Spanish, so two presses end on English even if the
// start language was some third one.
void ToggleLanguage() { LocalizationManager::SetLanguage(Spanish() ? ELanguage::English : ELanguage::Spanish); }

// The menu: coins, the title, one game card and the buttons that open the rest.
class GalleryHomeScreen final : public UI::BaseScreen {
public:
    EScreen Type() const override { return EScreen::Main; }

    // Registered as the template for EScreen::Main: adds the screen's tree under the given parent
    // and returns its root, which carries the screen component.
    static Node& Build(Node& parent) {
        Node& root = parent.AddChild("HomeScreen");
        root.AddComponent<engine::UiRect>().Stretch();

        // Box rectangles read as left, bottom, right, top within the parent, with y growing
        // upward. This one is 380 by 120, so the corner radius of 60, half the height, gives fully
        // round ends.
        Node& coins = build::Box(root, "Coins", {40, 1750, 420, 1870});
        build::Rounded(coins, 60.0f, palette::kCard);
        // A 92 by 92 box with radius 46 comes out as a circle.
        build::Rounded(build::Box(coins, "Coin", {14, 14, 106, 106}), 46.0f, palette::kSun);
        build::Text(build::Box(coins, "Amount", {124, 10, 360, 110}), "1 250", 56.0f, palette::kInk, FontFace::Bold);

        Node& title = build::Box(root, "Title", {60, 1400, 1020, 1700});
        build::Rounded(title, 56.0f, palette::kCard);
        build::Text(build::Box(title, "Name", {40, 140, 920, 260}), "Pocket Trio", 96.0f, palette::kInk, FontFace::Bold,
                    HAlign::Center);
        Say(build::Text(build::Box(title, "Tagline", {40, 50, 920, 130}), "", 44.0f, palette::kMuted, FontFace::Regular,
                        HAlign::Center),
            "Three mini-games, one collection", "Tres minijuegos, una colección");

        Node& card = build::Box(root, "Card", {170, 640, 910, 1340});
        build::Rounded(card, 64.0f, palette::kCard);
        Node& art = build::Box(card, "Art", {40, 200, 700, 660});
        build::Rounded(art, 48.0f, palette::kLilac);
        // Draws a small tower centred on x = 330, the middle of the 660 wide art box. Widths
        // shrink from 300 to 162, and a step of 86 with a height of 74 leaves gaps of 12. The
        // loop's bound must not exceed the number of colours.
        for (int i = 0; i < 4; ++i) {
            const float w = 300.0f - 46.0f * static_cast<float>(i);
            const float y = 60.0f + 86.0f * static_cast<float>(i);
            const std::array colors{palette::kCoral, palette::kSun, palette::kMint, palette::kSky};
            build::Rounded(build::Box(art, "Block" + std::to_string(i), {330 - w / 2, y, 330 + w / 2, y + 74}), 22.0f,
                           colors[static_cast<std::size_t>(i)]);
        }
        build::Text(build::Box(card, "Game", {40, 110, 700, 190}), "Stack Jump", 64.0f, palette::kInk, FontFace::Bold,
                    HAlign::Center);
        Phrase(build::Text(build::Box(card, "TapToPlay", {40, 40, 700, 110}), "Tap to play", 44.0f, palette::kCoral,
                           FontFace::Bold, HAlign::Center),
               EPhrase::TapToPlay);

        root.AddComponent<GalleryHomeScreen>();
        // The caption starts empty because Phrase binds it on the next line. The other buttons do
        // the same through Say.
        engine::Button& board = build::PushButton(root, "Leaderboards", "", {80, 400, 530, 540}, palette::kSky, palette::kWhite);
        Phrase(Caption(board), EPhrase::Leaderboards);
        // The controller is looked up at the click, so the handler keeps no pointer to it from
        // build time.
        WhenClicked(board, [] { UI::ScreensController::Instance()->OpenScreen(EScreen::LeaderBoard); });
        engine::Button& language = build::PushButton(root, "Language", "", {550, 400, 1000, 540}, palette::kMint, palette::kWhite);
        Say(Caption(language), "Español", "English");  // names the other language
        WhenClicked(language, ToggleLanguage);
        engine::Button& popup = build::PushButton(root, "Popup", "", {80, 220, 530, 360}, palette::kCoral, palette::kWhite);
        Say(Caption(popup), "Show a popup", "Ver un aviso");
        WhenClicked(popup, [] { ShowDemoPopup(); });
        engine::Button& offline = build::PushButton(root, "NoInternet", "", {550, 220, 1000, 360}, palette::kLilac, palette::kWhite);
        Say(Caption(offline), "No internet", "Sin conexión");
        WhenClicked(offline, [] { UI::Popups::PopupsController::Instance().NoInternetPopup(); });
        return root;
    }
};

// A leaderboard to go to and back from: the back button hides it, so it comes back as it was.
class GalleryBoardScreen final : public UI::BaseScreen {
public:
    EScreen Type() const override { return EScreen::LeaderBoard; }

    // Template for EScreen::LeaderBoard, following the same contract as the menu's Build. The
    // content is fixed sample data and does not come from the score tables.
    static Node& Build(Node& parent) {
        Node& root = parent.AddChild("BoardScreen");
        root.AddComponent<engine::UiRect>().Stretch();
        Node& panel = build::Box(root, "Panel", {60, 260, 1020, 1740});
        build::Rounded(panel, 64.0f, palette::kCard);
        Phrase(build::Text(build::Box(panel, "Title", {40, 1300, 920, 1420}), "Leaderboards", 72.0f, palette::kInk,
                           FontFace::Bold, HAlign::Center),
               EPhrase::Leaderboards);
        // The two tabs are drawn shapes, not buttons: coral marks Weekly as the selected one. Each
        // label is a sibling with the same rectangle, added after its pill.
        build::Rounded(build::Box(panel, "Weekly", {80, 1170, 470, 1270}), 50.0f, palette::kCoral);
        Phrase(build::Text(build::Box(panel, "WeeklyLabel", {80, 1170, 470, 1270}), "Weekly", 44.0f, palette::kWhite,
                           FontFace::Bold, HAlign::Center),
               EPhrase::Weekly);
        build::Rounded(build::Box(panel, "AllTime", {490, 1170, 880, 1270}), 50.0f, palette::kWell);
        Phrase(build::Text(build::Box(panel, "AllTimeLabel", {490, 1170, 880, 1270}), "All time", 44.0f, palette::kMuted,
                           FontFace::Bold, HAlign::Center),
               EPhrase::AllTime);
        struct Row {
            const char* name;
            const char* score;
        };
        // Ranks come from the position in this array, so the rows must stay sorted by score,
        // highest first. A null name marks the player's own row, and the highlight below tests
        // index 2, so the two must move together.
        constexpr Row rows[] = {{"Lucía", "18 420"}, {"Mateo", "16 975"}, {nullptr, "15 300"}, {"Zoë", "12 080"}, {"Íñigo", "9 940"}};
        for (int i = 0; i < 5; ++i) {
            // Rows are 130 high and 150 apart, leaving gaps of 20. The first spans 990 to 1120 and
            // the fifth 390 to 520, which stays above the back button's top edge at 190.
            const float top = 1120.0f - 150.0f * static_cast<float>(i);
            Node& row = build::Box(panel, "Row" + std::to_string(i), {60, top - 130, 900, top});
            build::Rounded(row, 40.0f, i == 2 ? engine::Rgb(0xffe9e6) : palette::kWell);
            build::Text(build::Box(row, "Rank", {20, 0, 120, 130}), std::to_string(i + 1), 52.0f, palette::kCoral,
                        FontFace::Bold, HAlign::Center);
            // A null pointer must not be turned into a string, so the player's row starts with
            // empty text and gets it from Say just below.
            engine::Label& name = build::Text(build::Box(row, "Name", {140, 0, 560, 130}), rows[i].name ? rows[i].name : "",
                                              48.0f, palette::kInk, rows[i].name ? FontFace::Regular : FontFace::Bold);
            if (!rows[i].name) {
                Say(name, "You", "Tú");  // the player's own row
            }
            build::Text(build::Box(row, "Score", {560, 0, 810, 130}), rows[i].score, 48.0f, palette::kInk, FontFace::Bold,
                        HAlign::Right);
        }
        auto& screen = root.AddComponent<GalleryBoardScreen>();
        engine::Button& back = build::PushButton(panel, "Back", "", {290, 60, 670, 190}, palette::kSky, palette::kWhite);
        Say(Caption(back), "Back", "Volver");
        // The handler holds a Ref and tests it, so a click that arrives after the screen has been
        // destroyed does nothing.
        WhenClicked(back, [s = engine::Ref<GalleryBoardScreen>(screen)] {
            if (s) {
                s->HideScreen();
            }
        });
        return root;
    }
};

// Picks the language from the locale (--set language=es), opens the menu, puts a popup over it,
// and takes Escape as back.
class GalleryDirector final : public engine::Component {
public:
    // The language comes first so that the menu and the popup are filled in the right one from the
    // beginning. The popup goes last so that it lies over the menu.
    void Start() override {
        Localisation::LocaleService::SetStartLanguage();
        UI::ScreensController::Instance()->OpenScreen(EScreen::Main);
        _popup = ShowDemoPopup();
    }
    void OnEnable() override {
        // The popup's texts are set once by Initialize; a switch while it is open sets them again.
        _change = LocalizationManager::OnLanguageChange().Add([this] {
            // The reference is still empty while Start sets the language, so a change event raised
            // at that point finds nothing to refill.
            if (_popup) {
                FillDemoPopup(*_popup);
            }
        });
    }
    void OnDisable() override { _change.Reset(); }
    void Update() override {
        if (!engine::Input::KeyDown(engine::Key::Escape)) {
            return;
        }
        UI::ScreensController* screens = UI::ScreensController::Instance();
        // The menu is the bottom entry and is never popped here. With the leaderboard open the
        // size is 2, so the first Escape returns to the menu and the next one leaves the gallery.
        if (screens && screens->StackSize() > 1) {
            screens->HideCurrentScreen();
            return;
        }
        // Index 0 is the first scene. If loading it throws invalid_argument, there is nothing to
        // go back to and Escape closes the app instead.
        try {
            engine::Scenes::Load(0);
        } catch (const std::invalid_argument&) {
            engine::App::Current().Quit();
        }
    }

private:
    engine::Ref<UI::Popups::OkayPopup> _popup;  // the popup shown at start, while it is open
    engine::Subscription _change;
};

// Local to this file; the start-up scene calls a different function of the same name, one that
// returns a node.
void BuildBackdrop(engine::Scene& scene) {
    // The fog has the colour of the sky's lower edge and is complete at 50 units, so the ground
    // fades into the sky before its far border could show.
    scene.CreateNode("Light").AddComponent<engine::LightEnvironment>(
        engine::LightSettings{.fog = true, .fogColor = palette::kSkyBottom, .fogStart = 16.0f, .fogEnd = 50.0f});
    Node& camera = scene.CreateNode("MainCamera");
    camera.SetLocalPosition({0.0f, 2.6f, -14.5f});
    // Tilts the view down by about 7 degrees (0.12 down for 1 forward).
    camera.SetLocalRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0.0f, -0.12f, 1.0f)), glm::vec3(0.0f, 1.0f, 0.0f)));
    camera.AddComponent<engine::Camera>(
        engine::CameraSettings{.fieldOfView = 42.0f, .skyTop = palette::kSkyTop, .skyBottom = palette::kSkyBottom});
    Node& ground = scene.CreateNode("Ground");
    ground.SetLocalPosition({0.0f, -0.3f, 30.0f});
    ground.SetLocalScale({160.0f, 1.0f, 120.0f});
    ground.AddComponent<engine::MeshRenderer>(engine::Primitive::Plane, engine::Material{.color = engine::Rgb(0xd9f2d0)});
}

}  // namespace

// Puts the scene together in dependency order: templates, backdrop, canvas, screen controller,
// director.
void BuildUiGallery(engine::Scene& scene) {
    engine::Resources::RegisterTemplate(kHomeTemplate, GalleryHomeScreen::Build);
    engine::Resources::RegisterTemplate(kBoardTemplate, GalleryBoardScreen::Build);
    BuildBackdrop(scene);

    // The names Canvas, Safe and Screens form the path in kUiGalleryScreens, so renaming a node
    // here means changing that constant as well.
    Node& canvas = scene.CreateNode("Canvas");
    canvas.AddComponent<engine::Canvas>();
    Node& safe = canvas.AddChild("Safe");
    safe.AddComponent<engine::UiRect>().Stretch();
    safe.AddComponent<engine::SafeAreaRect>();
    Node& screens = safe.AddChild("Screens");
    screens.AddComponent<engine::UiRect>().Stretch();
    // The controller sits on the node that is also passed to it as the screens' container. Each
    // entry pairs a screen type with the name of its template.
    screens.AddComponent<UI::ScreensController>(
        screens, std::vector<UI::ScreenData>{{EScreen::Main, std::string(kHomeTemplate)},
                                             {EScreen::LeaderBoard, std::string(kBoardTemplate)}});
    // Added last because its Start asks for the ScreensController instance and opens a screen
    // through it.
    scene.CreateNode("Director").AddComponent<GalleryDirector>();
}

}  // namespace scenes
