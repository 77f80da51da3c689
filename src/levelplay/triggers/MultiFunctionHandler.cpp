/*
 * Lets one shared button serve a list of actions by remembering which entry is selected.
 * selectedGameObjectIndex ties the calls together: defineIndex writes it, buttonClicked reads it
 * and triggerExit leaves it alone. A press before any defineIndex uses the value from the scene,
 * or 0 by default.
 */
#include "levelplay/triggers/MultiFunctionHandler.h"

#include "platform/core/GameObject.h"

void AssetObjects::bind(engine::RecordBuilder<AssetObjects>& b) { b.field("onClickEvent", &AssetObjects::onClickEvent); }

TRELLIS_REGISTER(MultiFunctionHandler)
void MultiFunctionHandler::bind(engine::ClassBuilder<MultiFunctionHandler>& b) {
    b.field("multiFunctionButton", &MultiFunctionHandler::multiFunctionButton)
        .field("assetObject", &MultiFunctionHandler::assetObject)
        .field("selectedGameObjectIndex", &MultiFunctionHandler::selectedGameObjectIndex);
    b.op("defineIndex", &MultiFunctionHandler::defineIndex)
        .op("triggerExit", &MultiFunctionHandler::triggerExit)
        .op("buttonClicked", &MultiFunctionHandler::buttonClicked);
}

void MultiFunctionHandler::defineIndex(int index) {
    // The index is stored as given; its range is checked in buttonClicked.
    selectedGameObjectIndex = index;
    if (multiFunctionButton) multiFunctionButton->setActive(true);
}

void MultiFunctionHandler::triggerExit() {
    if (multiFunctionButton) multiFunctionButton->setActive(false);
}

void MultiFunctionHandler::buttonClicked() {
    // An index a trigger set outside the list runs nothing rather than reading past it.
    if (selectedGameObjectIndex >= 0 && selectedGameObjectIndex < static_cast<int>(assetObject.size()))
        assetObject[static_cast<std::size_t>(selectedGameObjectIndex)].onClickEvent.run();
    // Hiding does not depend on the index, so the button goes away even when no entry ran.
    if (multiFunctionButton) multiFunctionButton->setActive(false);
}
