/*
 * Passes the audio library a whole list of clips for each mood and leaves the pick to PlayVoice.
 */
#include "game/games/run/voice_lines.h"

#include "game/audio/audio_library.h"

#include <vector>

namespace Games::Run {

using Audio::EVoiceClipName;

void PlayPositiveVoice() {
    // Static, so the list is built on the first call and reused by later ones.
    static const std::vector<EVoiceClipName> kPositive = {
        EVoiceClipName::Positive1, EVoiceClipName::Positive2, EVoiceClipName::Positive3, EVoiceClipName::Positive4,
        EVoiceClipName::Positive5, EVoiceClipName::Positive6, EVoiceClipName::Positive7};
    Audio::AudioLibrary::PlayVoice(kPositive);
}

void PlayEncourageVoice() {
    static const std::vector<EVoiceClipName> kEncourage = {EVoiceClipName::Encourage1, EVoiceClipName::Encourage2};
    Audio::AudioLibrary::PlayVoice(kEncourage);
}

}  // namespace Games::Run
