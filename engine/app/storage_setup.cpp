#include "engine/app/storage_setup.h"

#include "engine/core/app.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/storage/settings.h"

#include <memory>

namespace engine {
namespace {

// Holds the saving for as long as the App lives.
class PrefsSaver final : public Subsystem {
public:
    explicit PrefsSaver(App& app) : _save(app.OnAfterFrame().Add([] { Prefs::Save(); })) {}

private:
    Subscription _save;
};

}  // namespace

void InstallStorage(App& app) {
    const AppOptions& options = app.Options();
    Paths::SetDataDirOverride(options.dataDir);
    Paths::SetAssetsDirOverride(options.assetsDir);
    // The store may have opened at the default folder before the override: reopen it there.
    Prefs::Open(Paths::ConfigDir() / "prefs.json");
    Settings::ApplyOverrides(options.settings);
    // Prefs::Save writes only when something changed, so an idle frame costs one flag check.
    app.AddSubsystem(std::make_unique<PrefsSaver>(app));
}

}  // namespace engine
