#pragma once
// A button that opens a web page: the address is read from a setting when clicked (so --set and
// the environment can point it elsewhere) and goes to the browser through platform::device::OpenUrl,
// which refuses anything that is not http or https.
//
//   button.GetNode().AddComponent<UI::OpenURL>("termsOfUseUrl");

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

#include <string>

namespace engine {
class Button;
}

namespace UI {

class OpenURL final : public engine::Component {
public:
    explicit OpenURL(std::string settingKey) : _settingKey(std::move(settingKey)) {}

    // Opens the page; false when there is no address or it was refused.
    bool RedirectToURL();
    // The address the setting holds now ("" when unset).
    std::string Url() const;

    void Awake() override;

private:
    std::string _settingKey;
    engine::Subscription _click;
};

// Opens the address held by `settingKey`; logs a warning and returns false when it is unset.
bool OpenUrlFromSetting(std::string_view settingKey);

}  // namespace UI
