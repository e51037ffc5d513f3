#pragma once
// Keeps the game's data assets loaded for the whole process: assets that build lookup tables when
// they load (the mini-game cards) must not be dropped and rebuilt on every scene load. One instance
// per process, placed in the start-up scene; a later one destroys its own node.
//
//   node.AddComponent<UI::ScriptableContainer>(std::vector<std::shared_ptr<const void>>{cards, characters});

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <memory>
#include <vector>

namespace UI {

class ScriptableContainer final : public engine::Component {
public:
    explicit ScriptableContainer(std::vector<std::shared_ptr<const void>> list) : _list(std::move(list)) {}

    // The live container, or nullptr before the start-up scene made one.
    static ScriptableContainer* Instance() { return _instance.Get(); }
    const std::vector<std::shared_ptr<const void>>& List() const { return _list; }

    void Awake() override;

private:
    static engine::Ref<ScriptableContainer> _instance;
    std::vector<std::shared_ptr<const void>> _list;
};

}  // namespace UI
