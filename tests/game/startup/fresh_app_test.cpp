// A new App is a fresh game: what one App's start-up, meta and mini-games left behind is not there
// for the next, with nothing to reset in between.

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/pointer.h"
#include "game/meta/egg_clock.h"
#include "game/startup/cloud_services.h"
#include "game/startup/connection_worker.h"
#include "game/startup/credential_manager.h"
#include "game/ui/tap_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Case {
    const char* what;
    std::function<void()> leave;  // in the first App
    std::function<bool()> left;   // holds after `leave`; must not hold in the next App
};

TEST(FreshApp, NothingOneAppLeavesIsSeenByTheNext) {
    const Case cases[] = {
        {"the signed-in credential", [] { CredentialManager::SetForTests(std::make_shared<GuestCredential>()); },
         [] { return CredentialManager::UserCredentialProvider() != nullptr; }},
        {"the cloud settings", [] { CloudServices::Set({.serverUrl = "http://127.0.0.1:9"}, nullptr, nullptr); },
         [] { return !CloudServices::Settings().serverUrl.empty(); }},
        {"the egg clock's offset", [] { EggClock::AdvanceSeconds(3600); }, [] { return EggClock::OffsetSeconds() != 0; }},
        {"a touch seen", [] { UI::TapInput::NoteTouch(engine::PointerData{.pointerId = 1}); },
         [] { return UI::TapInput::TouchSeen(); }},
        {"the connection worker", [] { engine::Scenes::Active().CreateNode("Net").AddComponent<ConnectionWorker>(); },
         [] { return ConnectionWorker::Instance() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            engine::App first(engine::AppOptions{.headless = true});
            c.leave();
            first.Frame();
            ASSERT_TRUE(c.left());
        }
        engine::App next(engine::AppOptions{.headless = true});
        EXPECT_FALSE(c.left());
    }
}

}  // namespace
