#pragma once
// The engine's subsystems, installed into an App in the order of its frame:
//   storage (folders, settings, the preference store), input, physics, UI, audio, renderer.
// Headless apps read no SDL events, open no sound device and draw nothing (a NullRenderer keeps
// the virtual 540x960 screen); others open the window, and honour --screenshot FILE --frames N.
//
//   engine::App app(engine::ParseArgs(argc, argv));
//   engine::InstallSubsystems(app);
//
// Throws what the window or the storage layer throws when they cannot start (a windowed app with
// no way to open a GL window, a malformed --set).

namespace engine {

class App;

void InstallSubsystems(App& app);

}  // namespace engine
