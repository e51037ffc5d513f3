#pragma once
// Points the storage layer at the folders and settings an App was started with, and keeps the
// preference store on disk: saved after every frame that changed it and once more at quit.
//
//   engine::App app(engine::ParseArgs(argc, argv));
//   engine::InstallStorage(app);   // before anything reads Paths, Settings or Prefs

namespace engine {

class App;

// Applies --data-dir, --assets and --set, and adds the subsystem that saves the preference store.
// Throws std::invalid_argument (naming --set, never the value) on a malformed --set entry.
void InstallStorage(App& app);

}  // namespace engine
