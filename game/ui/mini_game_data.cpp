/*
 * Keeps the menu data of the mini-games in a map that belongs to the running App. GetData is the
 * way in: it fills the map with the default records if nothing was loaded, then looks the game up.
 * The records hold only picture paths at first; the thumbnail getters load a sprite when asked and
 * cache it in the record. Load clears the map, so it drops those caches and ends the life of
 * references GetData gave out earlier.
 */
#include "game/ui/mini_game_data.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/storage/resources.h"
#include "game/localisation/localization_manager.h"

#include <fmt/format.h>
#include <filesystem>
#include <stdexcept>

namespace UI {
namespace {

// One table per App.
struct Table {
    std::map<EMiniGame, MiniGameData> map;
    bool loaded = false;
};

Table& T() { return engine::App::Current().Local<Table>(); }
std::map<EMiniGame, MiniGameData>& Map() { return T().map; }

std::shared_ptr<engine::Sprite> LoadSprite(const std::string& path) {
    const std::filesystem::path file = engine::Resources::AssetPath(path);
    // Checked first so that a missing picture becomes a warning and a null sprite, and
    // Texture::Load is not called for it.
    if (!std::filesystem::exists(file)) {
        engine::log::Warning("[MiniGameData] No thumbnail {}", path);
        return nullptr;
    }
    return engine::Sprite::FromTexture(engine::Texture::Load(file));
}

}  // namespace

MiniGameData::MiniGameData(EMiniGame game, std::string portraitPath, std::string landscapePath,
                           std::vector<LocalisedNameData> names)
    : _miniGame(game), _portraitPath(std::move(portraitPath)), _landscapePath(std::move(landscapePath)) {
    for (LocalisedNameData& n : names) _names[n.Language] = std::move(n.Name);
}

std::shared_ptr<engine::Sprite> MiniGameData::ThumbnailPortrait() const {
    // Only a loaded sprite is remembered: after a null result the next call looks for the file
    // again.
    if (!_portrait && !_portraitPath.empty()) _portrait = LoadSprite(_portraitPath);
    return _portrait;
}

std::shared_ptr<engine::Sprite> MiniGameData::ThumbnailLandscape() const {
    if (!_landscape && !_landscapePath.empty()) _landscape = LoadSprite(_landscapePath);
    return _landscape;
}

std::string MiniGameData::LocalisedGameName() const {
    for (ELanguage language : {Localisation::LocalizationManager::SelectedLanguage(), ELanguage::English}) {
        if (auto it = _names.find(language); it != _names.end()) return it->second;
    }
    return std::string(ToString(_miniGame));
}

void MiniGameTable::Load(std::vector<MiniGameData> records) {
    Map().clear();
    // The key is read from the record being moved, which works because std::move is only a cast
    // and the move happens inside the call.
    for (MiniGameData& record : records) Map().insert_or_assign(record.MiniGame(), std::move(record));
    T().loaded = true;
}

std::vector<MiniGameData> MiniGameTable::DefaultRecords() {
    auto record = [](EMiniGame game, std::vector<LocalisedNameData> names) {
        // The file name follows ToString(game), so a change to that text needs the pictures
        // renamed too.
        const std::string stem = "Thumbnails/" + std::string(ToString(game));
        return MiniGameData(game, stem + "_Portrait.png", stem + "_Landscape.png", std::move(names));
    };
    return {
        record(EMiniGame::Run, {{ELanguage::English, "Run"}, {ELanguage::Spanish, "Carrera"}, {ELanguage::Ukrainian, "Біг"}}),
        record(EMiniGame::StackJump, {{ELanguage::English, "Stack Jump"},
                                      {ELanguage::Spanish, "Salta y apila"},
                                      {ELanguage::Ukrainian, "Стрибай і став"}}),
        record(EMiniGame::FutureTwist,
               {{ELanguage::English, "Future Twist"}, {ELanguage::Spanish, "Giro futuro"}, {ELanguage::Ukrainian, "Поворот"}})};
}

const MiniGameData& MiniGameTable::GetData(EMiniGame game) {
    // The flag is tested, not the map's emptiness: after Load({}) the table stays empty and the
    // lookup below throws.
    if (!T().loaded) Load(DefaultRecords());
    auto it = Map().find(game);
    if (it == Map().end()) throw std::out_of_range(fmt::format("Data is empty for Mini Game {}", ToString(game)));
    return it->second;
}


}  // namespace UI
