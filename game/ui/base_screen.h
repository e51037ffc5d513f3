#pragma once
// The base of every full-screen view of the main scene. A screen is one template (a node tree with
// its screen component on the root) that ScreensController creates once, shows and hides.
//
// The five operations, in the order a screen meets them: Open (once, right after it is created),
// Show and Hide (any number of times), Close (destroys it), and HideScreen, the target of a back
// button. A screen reacts to being shown and hidden through its own OnEnable and OnDisable.

#include "game/ui/screen_type.h"

#include "engine/core/component.h"

namespace UI {

class BaseScreen : public engine::Component {
public:
    virtual EScreen Type() const = 0;

    virtual void Open() {}
    virtual void Show();
    virtual void Hide();
    virtual void Close();
    // Back navigation: asks the screens controller to hide the current screen.
    virtual void HideScreen();
};

}  // namespace UI
