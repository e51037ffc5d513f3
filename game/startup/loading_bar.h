#pragma once
// The start-up scene's loading bar, registered as "Progress" with its status "Load": a fill that
// grows with the progress (0 to 100) and a label saying how far loading has come.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"

#include <vector>

class LoadingBar final : public engine::Component {
public:
    static constexpr int MaxValue = 100;

    LoadingBar(engine::UiRect& fill, engine::Label& status) : _fill(fill), _status(status) {}

    void Show();
    void SetProgress(int value);
    int Progress() const { return _progress; }
    // Every value set, in order (the offline rerun shows 33 and 66 again).
    const std::vector<int>& History() const { return _history; }

private:
    engine::Ref<engine::UiRect> _fill;
    engine::Ref<engine::Label> _status;
    int _progress = 0;
    std::vector<int> _history;
};
