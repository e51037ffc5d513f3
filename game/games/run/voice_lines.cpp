/*
 * Keeps two fixed lists of voice clips, one of praise and one of encouragement, and passes the
 * whole matching list to the audio library on each call, so the choice among the clips is left to
 * PlayVoice.
 */
#include "game/games/run/voice_lines.h"

#include "game/audio/audio_library.h"

#include <vector>

namespace Games::Run {

using Audio::EVoiceClipName;

namespace {
// Made with the program, not at the first line spoken during play.
const std::vector<EVoiceClipName> kPositive = {EVoiceClipName::Positive1, EVoiceClipName::Positive2, EVoiceClipName::Positive3,
                                               EVoiceClipName::Positive4, EVoiceClipName::Positive5, EVoiceClipName::Positive6,
                                               EVoiceClipName::Positive7};
const std::vector<EVoiceClipName> kEncourage = {EVoiceClipName::Encourage1, EVoiceClipName::Encourage2};
}  // namespace

void PlayPositiveVoice() { Audio::AudioLibrary::PlayVoice(kPositive); }

void PlayEncourageVoice() { Audio::AudioLibrary::PlayVoice(kEncourage); }

}  // namespace Games::Run
