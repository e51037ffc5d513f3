#pragma once
// Every resource path of the game is formed here and nowhere else. Enumeration values go into
// paths by their names ("LocalisationData/EnglishPhraseData", "Audio/Voice/Spanish/LetsGo").
//
// What is missing comes back empty and the caller decides, except a voice clip or a notification
// text, which every language must have: those throw std::runtime_error ("Audio clip
// Spanish/LetsGo does not exist"). A file that exists but cannot be read or parsed is a fault and
// throws std::runtime_error naming the file, whatever the table says about missing ones.
//
// Clip names are the names of the sound enumerations (SfxClipName, MusicClipName, EVoiceClipName);
// the audio code passes ToString(value). Main thread, except what the Async loads do on a worker.

#include "game/shared/notification_data.h"
#include "game/shared/types.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/task.h"
#include "engine/storage/resources.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ResourcesLoader {
public:
    ResourcesLoader() = delete;

    enum class ClipKind : std::uint8_t { Sfx, Music };

    // The path of the template "Popups/" + key, or nothing when no such template is registered.
    static std::optional<std::string> LoadPopup(std::string_view key);

    // Every data asset directly under "CharactersData/", by file name; empty when there are none.
    static std::vector<nlohmann::ordered_json> LoadCharactersData();
    // "CharactersData/Materials/{id}.{name}Material", or nothing.
    static std::optional<nlohmann::ordered_json> LoadCharacterMaterial(int id, std::string_view name);

    // "Audio/SFX/{name}" or "Audio/Music/{name}" (.ogg, else .wav), or nullptr.
    static engine::ClipPtr GetClip(ClipKind kind, std::string_view clipName);
    // "Audio/Voice/{language}/{name}"; throws "Audio clip {language}/{name} does not exist".
    static engine::ClipPtr GetVoiceClip(std::string_view clipName, ELanguage language);
    // The same, read and decoded on a worker. A missing clip yields nullptr (a voice clip too); an
    // unreadable one faults the task.
    static engine::Task<engine::ClipPtr> GetClipAsync(ClipKind kind, std::string_view clipName);
    static engine::Task<engine::ClipPtr> GetVoiceClipAsync(std::string_view clipName, ELanguage language);

    // "LocalisationData/{language}PhraseData", or nothing.
    static std::optional<nlohmann::ordered_json> GetLanguagePhraseData(ELanguage language);
    // "Notification/{language}/{notification}"; throws "Notification {language}/{notification} does
    // not exist", and std::runtime_error for a text without its title or body.
    static LocalNotifications::NotificationData GetNotificationData(LocalNotifications::ENotification notification,
                                                                    ELanguage language);

    // The paths themselves, for the code that lists or preloads them.
    static std::string PopupPath(std::string_view key);
    static std::string ClipPath(ClipKind kind, std::string_view clipName);
    static std::string VoiceClipPath(std::string_view clipName, ELanguage language);
    static std::string CharacterMaterialPath(int id, std::string_view name);
    static std::string LanguagePhraseDataPath(ELanguage language);
    static std::string NotificationDataPath(LocalNotifications::ENotification notification, ELanguage language);
};
