/*
 * Builds asset paths from names and enumeration values and loads what they point to. The loaders
 * pass a path to OptionalJson for data, or to LoadClip and LoadClipAsync for sound, which find the
 * real file through ResolveClip. These helpers report a missing file as an empty result, and
 * GetVoiceClip and GetNotificationData turn that into an exception. No state is kept here; shared
 * decoded clips belong to the audio system.
 */
#include "game/shared/resources_loader.h"

#include "engine/audio/audio_system.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <stdexcept>

namespace {

// A value from outside the enumeration must not become a path.
std::string_view LanguageName(ELanguage language) {
    // A cast number such as 7 has no name, gets "Unknown" and throws std::out_of_range, which a
    // handler for std::runtime_error does not catch. ELanguage::None does have a name and passes
    // as "None".
    const std::string_view name = ToString(language);
    if (name == "Unknown") {
        throw std::out_of_range(fmt::format("ELanguage {} is out of range", static_cast<int>(language)));
    }
    return name;
}

std::string_view NotificationName(LocalNotifications::ENotification notification) {
    const std::string_view name = LocalNotifications::ToString(notification);
    if (name == "Unknown") {
        throw std::out_of_range(fmt::format("ENotification {} is out of range", static_cast<int>(notification)));
    }
    return name;
}

// A JSON asset, nothing when there is no such file; a broken file throws.
std::optional<nlohmann::ordered_json> OptionalJson(const std::string& path) {
    engine::JsonAsset asset = engine::Resources::LoadJson(path);
    // Failure and absence are kept apart: a caller may do without an absent file but must hear of
    // a broken one.
    if (asset.Failed()) {
        throw std::runtime_error(fmt::format("[Resources] {} cannot be read: {}", path, asset.error));
    }
    if (asset.NotFound()) {
        return std::nullopt;
    }
    return std::move(asset.value);
}

// The clip file of a path without extension: Ogg first, then WAV.
std::optional<std::filesystem::path> ResolveClip(const std::string& path) {
    for (const char* extension : {".ogg", ".wav"}) {
        // The extension is appended, not replaced, so a clip name with a dot in it stays whole.
        std::filesystem::path file = engine::Resources::AssetPath(path + extension);
        if (std::filesystem::is_regular_file(file)) {
            return file;
        }
    }
    return std::nullopt;
}

// Reads and decodes on the calling thread; throws std::runtime_error for a file it cannot read.
engine::ClipPtr DecodeClipFile(const std::string& name, const std::filesystem::path& file) {
    const std::optional<std::string> bytes = engine::ReadFile(file);
    if (!bytes) {
        return nullptr;  // removed in the meantime
    }
    // The span only views the bytes, which stay alive until the decoder has returned.
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    return file.extension() == ".ogg" ? engine::DecodeOggVorbis(name, data) : engine::DecodeWav(name, data);
}

engine::ClipPtr LoadClip(const std::string& path) {
    const std::optional<std::filesystem::path> file = ResolveClip(path);
    if (!file) {
        return nullptr;
    }
    // The audio system keeps one decoded copy per file for every player of it.
    if (engine::AudioSystem* audio = engine::AudioSystem::Current()) {
        return audio->LoadClip(file->string());
    }
    // Without an audio system nothing is cached: each call reads and decodes the file again.
    return DecodeClipFile(path, *file);
}

engine::Task<engine::ClipPtr> LoadClipAsync(const std::string& path) {
    // The lookup runs on the calling thread, so a missing clip needs no worker and comes back as a
    // finished task.
    const std::optional<std::filesystem::path> file = ResolveClip(path);
    if (!file) {
        return engine::FromResult(engine::ClipPtr{});
    }
    // The lambda owns copies of both names, because path may refer to a caller's temporary that is
    // gone before the worker runs. The audio system is not used here, so each call decodes a copy
    // of its own.
    return engine::RunOnWorker([path, file = *file] { return DecodeClipFile(path, file); });
}

}  // namespace

std::string ResourcesLoader::PopupPath(std::string_view key) { return fmt::format("Popups/{}", key); }

std::string ResourcesLoader::ClipPath(ClipKind kind, std::string_view clipName) {
    // Any kind but Sfx goes to the music folder, so a third ClipKind would need its own branch.
    // Sfx with "Jump" gives "Audio/SFX/Jump".
    return fmt::format("{}{}", kind == ClipKind::Sfx ? "Audio/SFX/" : "Audio/Music/", clipName);
}

std::string ResourcesLoader::VoiceClipPath(std::string_view clipName, ELanguage language) {
    return fmt::format("Audio/Voice/{}/{}", LanguageName(language), clipName);
}

std::string ResourcesLoader::CharacterMaterialPath(int id, std::string_view name) {
    // Id 3 and name "Body" give "CharactersData/Materials/3.BodyMaterial".
    return fmt::format("CharactersData/Materials/{}.{}Material", id, name);
}

std::string ResourcesLoader::LanguagePhraseDataPath(ELanguage language) {
    return fmt::format("LocalisationData/{}PhraseData", LanguageName(language));
}

std::string ResourcesLoader::NotificationDataPath(LocalNotifications::ENotification notification, ELanguage language) {
    return fmt::format("Notification/{}/{}", LanguageName(language), NotificationName(notification));
}

std::optional<std::string> ResourcesLoader::LoadPopup(std::string_view key) {
    std::string path = PopupPath(key);
    if (!engine::Resources::HasTemplate(path)) {
        return std::nullopt;
    }
    return path;
}

std::vector<nlohmann::ordered_json> ResourcesLoader::LoadCharactersData() {
    const std::filesystem::path folder = engine::Resources::AssetPath("CharactersData");
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a missing folder gives an empty iteration instead of an exception.
    // Subfolders are not entered, so the materials below are left out.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            // stem() drops just the last extension, so "3.Cat.json" becomes "3.Cat", and
            // OptionalJson gets a path without ".json".
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());  // the folder's order is the file system's whim
    std::vector<nlohmann::ordered_json> assets;
    for (const std::string& name : names) {
        // A file deleted since the listing is skipped, while a broken one throws and ends the
        // whole load.
        if (std::optional<nlohmann::ordered_json> asset = OptionalJson("CharactersData/" + name)) {
            assets.push_back(std::move(*asset));
        }
    }
    return assets;
}

std::optional<nlohmann::ordered_json> ResourcesLoader::LoadCharacterMaterial(int id, std::string_view name) {
    return OptionalJson(CharacterMaterialPath(id, name));
}

engine::ClipPtr ResourcesLoader::GetClip(ClipKind kind, std::string_view clipName) { return LoadClip(ClipPath(kind, clipName)); }

engine::ClipPtr ResourcesLoader::GetVoiceClip(std::string_view clipName, ELanguage language) {
    engine::ClipPtr clip = LoadClip(VoiceClipPath(clipName, language));
    if (!clip) {
        throw std::runtime_error(fmt::format("Audio clip {}/{} does not exist", LanguageName(language), clipName));
    }
    return clip;
}

engine::Task<engine::ClipPtr> ResourcesLoader::GetClipAsync(ClipKind kind, std::string_view clipName) {
    return LoadClipAsync(ClipPath(kind, clipName));
}

engine::Task<engine::ClipPtr> ResourcesLoader::GetVoiceClipAsync(std::string_view clipName, ELanguage language) {
    // A language out of range throws here, in the call itself, and not through the task.
    return LoadClipAsync(VoiceClipPath(clipName, language));
}

std::optional<nlohmann::ordered_json> ResourcesLoader::GetLanguagePhraseData(ELanguage language) {
    return OptionalJson(LanguagePhraseDataPath(language));
}

LocalNotifications::NotificationData ResourcesLoader::GetNotificationData(LocalNotifications::ENotification notification,
                                                                         ELanguage language) {
    const std::optional<nlohmann::ordered_json> data = OptionalJson(NotificationDataPath(notification, language));
    if (!data) {
        throw std::runtime_error(
            fmt::format("Notification {}/{} does not exist", LanguageName(language), NotificationName(notification)));
    }
    return LocalNotifications::NotificationData::FromJson(*data);
}
