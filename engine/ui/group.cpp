/*
 * Climbs from a node through its parents, stopping at the first live, enabled group that is
 * switched off; the node's own groups count too.
 */
#include "engine/ui/group.h"

#include "engine/core/node.h"

namespace engine {

bool Group::TreeInteractable(const Node& node) {
    for (const Node* n = &node; n; n = n->Parent()) {
        for (std::size_t i = 0; i < n->ComponentCount(); ++i) {
            const auto* g = dynamic_cast<const Group*>(&n->ComponentAt(i));
            if (g && g->IsAlive() && g->Enabled() && !g->_interactable) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace engine
