#pragma once
// The resource paths of clips: the value's name is the file name. Voice lines name their language
// first.

#include "game/audio/clip_names.h"
#include "game/shared/types.h"

#include <fmt/format.h>

#include <string>

namespace Audio {

inline std::string SfxPath(SfxClipName name) { return fmt::format("Audio/SFX/{0}", ToString(name)); }
inline std::string MusicPath(MusicClipName name) { return fmt::format("Audio/Music/{0}", ToString(name)); }
inline std::string VoicePath(std::string_view language, EVoiceClipName name) {
    return fmt::format("Audio/Voice/{0}/{1}", language, ToString(name));
}

// Voice lines are only ever recorded in Spanish, whatever the interface language.
inline constexpr std::string_view kVoiceLanguage = "Spanish";
static_assert(static_cast<int>(ELanguage::Spanish) == 3);

}  // namespace Audio
