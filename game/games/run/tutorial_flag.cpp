/*
 * Holds the flag in an optional whose empty state means not yet read; SetTutorialPassed fills it
 * as well, so a query after a write needs no trip to the store.
 */
#include "game/games/run/tutorial_flag.h"

#include "engine/storage/prefs.h"

#include <optional>

namespace Games::Run {
namespace {
std::optional<bool> g_passed;  // process-wide, as the flag it caches
}

bool TutorialFlag::IsTutorialPassed() {
    if (!g_passed) {
        g_passed = engine::Prefs::GetInt(kKey, 0) == 1;
    }
    return *g_passed;
}

void TutorialFlag::SetTutorialPassed(bool passed) {
    g_passed = passed;
    engine::Prefs::SetInt(kKey, passed ? 1 : 0);
    engine::Prefs::Save();
}

void TutorialFlag::ResetForTests() { g_passed.reset(); }

}  // namespace Games::Run
