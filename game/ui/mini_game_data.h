#pragma once
// What the menus show of each mini-game: its name in every language and two thumbnails, a portrait
// one for the carousel card and a landscape one for the leaderboards' header. The pictures are
// rendered from the games' own scenes (scripts/render-thumbnails) and live under assets/Thumbnails.

#include "game/shared/types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Sprite;
}

namespace UI {

struct LocalisedNameData {
    ELanguage Language = ELanguage::None;
    std::string Name;
};

class MiniGameData {
public:
    MiniGameData(EMiniGame game, std::string portraitPath, std::string landscapePath, std::vector<LocalisedNameData> names);

    EMiniGame MiniGame() const { return _miniGame; }
    // Loaded on first use; nullptr when the picture is missing (the card then shows its colour).
    std::shared_ptr<engine::Sprite> ThumbnailPortrait() const;
    std::shared_ptr<engine::Sprite> ThumbnailLandscape() const;
    // The name in the selected language, else in English, else the game's enum name.
    std::string LocalisedGameName() const;

private:
    EMiniGame _miniGame;
    std::string _portraitPath;
    std::string _landscapePath;
    std::map<ELanguage, std::string> _names;  // a later entry for a language replaces an earlier
    mutable std::shared_ptr<engine::Sprite> _portrait;
    mutable std::shared_ptr<engine::Sprite> _landscape;
};

class MiniGameTable {
public:
    // Rebuilds the map; a later record for the same game replaces the earlier.
    static void Load(std::vector<MiniGameData> records);
    // Our three games, loaded once on first use of GetData when nothing else was loaded.
    static std::vector<MiniGameData> DefaultRecords();
    // Throws std::out_of_range "Data is empty for Mini Game {0}" for a game without a record.
    static const MiniGameData& GetData(EMiniGame game);
};

}  // namespace UI
