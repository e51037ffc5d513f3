/*
 * Turns clip values into file names and lists them, all usable at compile time. Each enumeration
 * is tied to its table by an AllClips overload chosen by type, and the ToString template goes
 * through that overload, so one function serves all three. A new clip needs both an enumerator and
 * a row in the matching table; the compiler does not notice a forgotten row.
 */
#pragma once
// Clip names: one byte each, and the value's name is the clip's file name. Each enumeration has one
// table of every value but None, in ascending order, which the preload, the clip generator and the
// tests walk; ToString reads the same table, so a value missing from it reads as "Unknown".
// Header only: the clip generator (tools/audiogen) includes it without the game library.

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace Audio {

// Values are written out, so adding a name in the middle does not shift the others. They must fit
// one byte: 251 is the highest here, and anything above 255 would not compile.
enum class SfxClipName : std::uint8_t {
    None = 0,
    ButtonPress = 1,
    ButtonInactivePress = 2,
    Selection = 3,
    EggPurchase = 4,
    EggHatching = 5,
    CharacterReveal = 6,
    RunSwitchLane = 101,
    RunLifeLost = 102,
    RunEnemyDestroyed = 103,
    RunShieldCollected = 104,
    StackJumpJump = 201,
    StackJumpPointMultiplier = 202,
    StackJumpNewStage = 203,
    StackJumpPerfectStack = 204,
    Lose = 250,
    Revive = 251,
};

enum class MusicClipName : std::uint8_t { None = 0, MainMenuMusic = 1, RunMusic = 2, JumpMusic = 3, FutureTwistMusic = 4 };

// The numbers cannot be worked out from the names: EggRevealDefault4 is 113 but EggRevealDefault5
// is 115, and 114 belongs to no line. Code that wants a range of lines should name them.
enum class EVoiceClipName : std::uint8_t {
    None = 0,
    LetsGo = 3,
    Greeting1 = 10,
    Greeting2 = 11,
    RunGameIntro = 20,
    StackGameIntro = 21,
    Positive1 = 30,
    Positive2 = 31,
    Positive3 = 32,
    Positive4 = 33,
    Positive5 = 34,
    Positive6 = 35,
    Positive7 = 36,
    Encourage1 = 40,
    Encourage2 = 41,
    Continue1 = 50,
    Continue2 = 51,
    BeatHighScore1 = 60,
    BeatHighScore2 = 61,
    GoodGame1 = 70,
    GoodGame2 = 71,
    Collect1 = 80,
    Collect2 = 81,
    LeaderboardGreeting1 = 90,
    LeaderboardGreeting2 = 91,
    EggPurchase1 = 100,
    EggPurchase2 = 101,
    EggRevealDefault1 = 110,
    EggRevealDefault2 = 111,
    EggRevealDefault3 = 112,
    EggRevealDefault4 = 113,
    EggRevealDefault5 = 115,
    EggRevealRare1 = 120,
    EggRevealRare2 = 121,
    EggRevealRare3 = 122,
    Characters1 = 130,
    Characters2 = 131,
    Characters3 = 132,
};

// One table row: the value, then its text. The text is a view of a string literal, so copying a
// row copies no characters.
template <typename E>
using ClipNameEntry = std::pair<E, std::string_view>;

// The text becomes the file name in SfxPath, so it must match the file exactly; a misspelt row
// compiles, but its clip is looked for under the wrong path. None has no row, which keeps the
// preload from asking for a file of that name.
inline constexpr ClipNameEntry<SfxClipName> kSfxClipNames[] = {
    {SfxClipName::ButtonPress, "ButtonPress"},
    {SfxClipName::ButtonInactivePress, "ButtonInactivePress"},
    {SfxClipName::Selection, "Selection"},
    {SfxClipName::EggPurchase, "EggPurchase"},
    {SfxClipName::EggHatching, "EggHatching"},
    {SfxClipName::CharacterReveal, "CharacterReveal"},
    {SfxClipName::RunSwitchLane, "RunSwitchLane"},
    {SfxClipName::RunLifeLost, "RunLifeLost"},
    {SfxClipName::RunEnemyDestroyed, "RunEnemyDestroyed"},
    {SfxClipName::RunShieldCollected, "RunShieldCollected"},
    {SfxClipName::StackJumpJump, "StackJumpJump"},
    {SfxClipName::StackJumpPointMultiplier, "StackJumpPointMultiplier"},
    {SfxClipName::StackJumpNewStage, "StackJumpNewStage"},
    {SfxClipName::StackJumpPerfectStack, "StackJumpPerfectStack"},
    {SfxClipName::Lose, "Lose"},
    {SfxClipName::Revive, "Revive"},
};

// A track without a row would miss the preload and also get the wrong path when played, since
// MusicPath asks ToString for the name and would receive "Unknown".
inline constexpr ClipNameEntry<MusicClipName> kMusicClipNames[] = {
    {MusicClipName::MainMenuMusic, "MainMenuMusic"},
    {MusicClipName::RunMusic, "RunMusic"},
    {MusicClipName::JumpMusic, "JumpMusic"},
    {MusicClipName::FutureTwistMusic, "FutureTwistMusic"},
};

// These texts serve both the voice path and the message GetVoice throws, so a wrong one shows up
// in each.
inline constexpr ClipNameEntry<EVoiceClipName> kVoiceClipNames[] = {
    {EVoiceClipName::LetsGo, "LetsGo"},
    {EVoiceClipName::Greeting1, "Greeting1"},
    {EVoiceClipName::Greeting2, "Greeting2"},
    {EVoiceClipName::RunGameIntro, "RunGameIntro"},
    {EVoiceClipName::StackGameIntro, "StackGameIntro"},
    {EVoiceClipName::Positive1, "Positive1"},
    {EVoiceClipName::Positive2, "Positive2"},
    {EVoiceClipName::Positive3, "Positive3"},
    {EVoiceClipName::Positive4, "Positive4"},
    {EVoiceClipName::Positive5, "Positive5"},
    {EVoiceClipName::Positive6, "Positive6"},
    {EVoiceClipName::Positive7, "Positive7"},
    {EVoiceClipName::Encourage1, "Encourage1"},
    {EVoiceClipName::Encourage2, "Encourage2"},
    {EVoiceClipName::Continue1, "Continue1"},
    {EVoiceClipName::Continue2, "Continue2"},
    {EVoiceClipName::BeatHighScore1, "BeatHighScore1"},
    {EVoiceClipName::BeatHighScore2, "BeatHighScore2"},
    {EVoiceClipName::GoodGame1, "GoodGame1"},
    {EVoiceClipName::GoodGame2, "GoodGame2"},
    {EVoiceClipName::Collect1, "Collect1"},
    {EVoiceClipName::Collect2, "Collect2"},
    {EVoiceClipName::LeaderboardGreeting1, "LeaderboardGreeting1"},
    {EVoiceClipName::LeaderboardGreeting2, "LeaderboardGreeting2"},
    {EVoiceClipName::EggPurchase1, "EggPurchase1"},
    {EVoiceClipName::EggPurchase2, "EggPurchase2"},
    {EVoiceClipName::EggRevealDefault1, "EggRevealDefault1"},
    {EVoiceClipName::EggRevealDefault2, "EggRevealDefault2"},
    {EVoiceClipName::EggRevealDefault3, "EggRevealDefault3"},
    {EVoiceClipName::EggRevealDefault4, "EggRevealDefault4"},
    {EVoiceClipName::EggRevealDefault5, "EggRevealDefault5"},
    {EVoiceClipName::EggRevealRare1, "EggRevealRare1"},
    {EVoiceClipName::EggRevealRare2, "EggRevealRare2"},
    {EVoiceClipName::EggRevealRare3, "EggRevealRare3"},
    {EVoiceClipName::Characters1, "Characters1"},
    {EVoiceClipName::Characters2, "Characters2"},
    {EVoiceClipName::Characters3, "Characters3"},
};

// The argument's value is ignored; its type alone selects the table. The spans point at constants
// that live as long as the program, so they can be kept.
constexpr std::span<const ClipNameEntry<SfxClipName>> AllClips(SfxClipName) { return kSfxClipNames; }
constexpr std::span<const ClipNameEntry<MusicClipName>> AllClips(MusicClipName) { return kMusicClipNames; }
constexpr std::span<const ClipNameEntry<EVoiceClipName>> AllClips(EVoiceClipName) { return kVoiceClipNames; }

// The constraint limits this template to types that have an AllClips overload. Other enumerations,
// such as the ELanguage that AudioLibrary also passes to a ToString, are left to their own
// function.
template <typename E>
    requires requires(E e) { AllClips(e); }
constexpr std::string_view ToString(E name) {
    // Answered before the search, because the tables leave None out and it would otherwise come
    // back as "Unknown".
    if (name == E::None) {
        return "None";
    }
    // E{} is the zero value, used only to choose the overload. The search is linear: Lose is found
    // at the 15th row of the effects table.
    for (const auto& [value, text] : AllClips(E{})) {
        if (value == name) {
            return text;
        }
    }
    // Reached by a value with no row, for example the number 114 cast to EVoiceClipName.
    return "Unknown";
}

}  // namespace Audio
