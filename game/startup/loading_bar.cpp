/*
 * Clamps each progress value to 0 to 100, records it, then shows it on whichever of the two
 * widgets still exists.
 */
#include "game/startup/loading_bar.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <string>

void LoadingBar::Show() { GetNode().SetActive(true); }

void LoadingBar::SetProgress(int value) {
    _progress = std::clamp(value, 0, MaxValue);
    _history.push_back(_progress);
    engine::log::Info("[Startup] Progress {}", _progress);
    if (_fill) {
        // The cast avoids integer division: 33 puts the right anchor at 0.33.
        _fill->SetAnchors({0.0f, 0.0f}, {static_cast<float>(_progress) / MaxValue, 1.0f});
    }
    if (_status) {
        _status->SetText(_progress < MaxValue ? "Loading… " + std::to_string(_progress) + "%" : "Ready!");
    }
}
