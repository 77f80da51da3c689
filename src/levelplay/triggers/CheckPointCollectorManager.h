#pragma once
// A chain of checkpoints: the direct children of this object, one switched on at a time. Each
// checkpoint's trigger calls CheckpointCovered(), which switches it off and the next one on; the
// last one runs lastCheckPointCompletionEvent. The counter text reads "index / count".
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

namespace Trellis::Utilities {

class CheckPointCollectorManager : public engine::Component {
    TRELLIS_CLASS(CheckPointCollectorManager)
public:
    std::vector<engine::Ref<engine::GameObject>> checkpoints;  // found at start
    std::string checkPointCountTextTag;
    engine::ActionList lastCheckPointCompletionEvent;
    engine::Ref<engine::Text> checkPointCountText;  // found at start
    int currentCheckPoint = 0;

    void start() override;
    void CheckpointCovered();

private:
    void showCount();
    void setCurrentActive(bool on);
};

}  // namespace Trellis::Utilities
