/*
 * Answers whether the tutorial has been passed from a per-App cache, filled from the preference
 * store on first use; setting the flag updates the cache and the store together, so later reads
 * agree.
 */
#include "game/games/run/tutorial_flag.h"

#include "engine/core/app.h"
#include "engine/storage/prefs.h"

#include <optional>

namespace Games::Run {
namespace {
// The App's, as the preference store it caches.
struct PassedFlag {
    std::optional<bool> passed;
};
std::optional<bool>& Cached() { return engine::App::Current().Local<PassedFlag>().passed; }
}  // namespace

bool TutorialFlag::IsTutorialPassed() {
    std::optional<bool>& passed = Cached();
    if (!passed) {
        passed = engine::Prefs::GetInt(kKey, 0) == 1;
    }
    return *passed;
}

void TutorialFlag::SetTutorialPassed(bool passed) {
    Cached() = passed;
    engine::Prefs::SetInt(kKey, passed ? 1 : 0);
    engine::Prefs::Save();
}

}  // namespace Games::Run
