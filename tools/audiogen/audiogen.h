#pragma once
// The three kinds of clips the generator writes.

#include "synth.h"

#include "game/audio/clip_names.h"

#include <filesystem>
#include <string>

namespace audiogen {

// A short mono effect at kRate.
Buffer MakeEffect(Audio::SfxClipName name);

// A loop of interleaved stereo at kRate whose last sample runs on into its first.
Buffer MakeMusic(Audio::MusicClipName name);

// The Spanish line spoken for a voice clip.
std::string VoiceLine(Audio::EVoiceClipName name);

}  // namespace audiogen
