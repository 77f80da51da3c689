#pragma once
// The context button: a trigger names which action the button will run (defineIndex) and shows
// it; a press runs that entry's actions and hides it; leaving the trigger hides it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

struct AssetObjects {
    engine::ActionList onClickEvent;
    static void bind(engine::RecordBuilder<AssetObjects>& b);
};

class MultiFunctionHandler : public engine::Component {
    TRELLIS_CLASS(MultiFunctionHandler)
public:
    static inline engine::Ref<MultiFunctionHandler> Instance;

    engine::Ref<engine::GameObject> multiFunctionButton;
    std::vector<AssetObjects> assetObject;
    int selectedGameObjectIndex = 0;

    void awake() override { Instance = this; }
    void defineIndex(int index);
    void triggerExit();
    void buttonClicked();
};
