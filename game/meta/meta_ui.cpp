/*
 * Toggles a button's face, then the sibling named after it if there is one: Yes pairs with YesLip.
 */
#include "game/meta/meta_ui.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"

void ShowPushButton(engine::Button& button, bool shown) {
    engine::Node& face = button.GetNode();
    face.SetActive(shown);
    if (engine::Node* parent = face.Parent()) {
        if (engine::Node* lip = parent->Find(face.Name() + "Lip")) {
            lip->SetActive(shown);
        }
    }
}
