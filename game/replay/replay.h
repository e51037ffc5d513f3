#pragma once
// Replays: `pockettrio --record FILE` writes what a game needs to be played again exactly, and
// `pockettrio --replay FILE` plays it back on the virtual clock, headless or in a window, ending in
// the same score, coins and saved records.
//
// A replay file is one JSON object (a few kilobytes per minute of play):
//   "replay"     the format's version (kFormatVersion); another version is refused
//   "build"      the recording program's version and build line; another build is refused, since
//                a changed game plays the same input differently
//   "seed", "offline", "scene", "settings" (every --set), "frames" (the frame the game quit in)
//   "clockStartMs" the wall clock at the first frame: saved time stamps are this plus virtual time
//   "data"       the data folder's records and preferences as they were before the first frame
//   "tables"     the tuning tables in force (decoded), written back as local copies for playback
//   "events"     [frame, kind, ...] for every input event the input phase applied, and the egg
//                clock's moves ("c", seconds) and the coins ("g") a bot gave
//
// Wall-clock fields of saved records (save stamps, egg start times, the consent date) come from the
// virtual clock anchored at "clockStartMs", in both the recorded and the replayed run.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
class App;
struct AppOptions;
}  // namespace engine

namespace Replay {

inline constexpr int kFormatVersion = 1;

// A replay that cannot be played here: unreadable, another format or another build.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Flags {
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> replay;
};

// Takes --record FILE and --replay FILE out of `rest`. Throws std::invalid_argument for both at
// once, or --replay with a flag whose value comes from the replay (--seed, --set, --offline,
// --scene, --frames, --autoplay).
Flags TakeFlags(std::vector<std::string>& rest, const engine::AppOptions& options);

// Before the App is made. Recording: fixes the seed and the clock start and keeps the data folder's
// files. Playback: reads the file (throws ReplayError), empties nothing but fills the data folder
// (a fresh one when none was given; one given must be empty) and sets the options the game was
// recorded with. `autoplayHeadless`: a headless bot run without --record, kept in memory so that a
// failed run can still save its replay. `buildIdentity`: the program's version and build line.
void Prepare(const Flags& flags, engine::AppOptions& options, bool autoplayHeadless, const std::string& buildIdentity);

// After the subsystems are installed: starts recording or playback.
void Start(engine::App& app);

// A bot gives the player coins (to buy an egg without playing for them): recorded, and given again
// in the same frame of the replay.
void GrantCoins(int coins);

// A bot failed: its run's replay goes to `<data folder>/autoplay-failed.replay` (unless --record
// named a file, which gets it at quit anyway). Returns the path written, if any.
std::optional<std::filesystem::path> SaveOnFailure();

}  // namespace Replay
