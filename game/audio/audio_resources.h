#pragma once
// The resource paths of clips, as ResourcesLoader forms them (the one place paths are made): the
// value's name is the file name, and voice lines name their language first.

#include "game/audio/clip_names.h"
#include "game/shared/resources_loader.h"
#include "game/shared/types.h"

#include <string>

namespace Audio {

// Voice lines are only ever recorded in Spanish, whatever the interface language.
inline constexpr ELanguage kVoiceLanguage = ELanguage::Spanish;

inline std::string SfxPath(SfxClipName name) {
    return ResourcesLoader::ClipPath(ResourcesLoader::ClipKind::Sfx, ToString(name));
}
inline std::string MusicPath(MusicClipName name) {
    return ResourcesLoader::ClipPath(ResourcesLoader::ClipKind::Music, ToString(name));
}
inline std::string VoicePath(ELanguage language, EVoiceClipName name) {
    return ResourcesLoader::VoiceClipPath(ToString(name), language);
}

}  // namespace Audio
