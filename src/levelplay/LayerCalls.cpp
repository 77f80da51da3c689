/*
 * Forwards a banner preset to a manager class looked up by name at run time, in whichever argument
 * kind its registered operation declares.
 */
#include "levelplay/LayerCalls.h"

#include <string>

#include "platform/runtime/Engine.h"

namespace levelplay {

void showBannerByPreset(BannerPreset preset) {
    const engine::ClassInfo* info = engine::Registry::instance().find("BannerVisibilityManager");
    const engine::OpInfo* op = info ? info->op("showBannerByPreset") : nullptr;
    if (!op) return;
    // Preset_1 goes out as the text "Preset_1" here and as the number 1 below.
    if (op->arg == engine::ArgKind::String)
        engine::callOnInstance("BannerVisibilityManager", "showBannerByPreset",
                               std::string(preset == BannerPreset::Default ? "Default" : "Preset_1"));
    else
        engine::callOnInstance("BannerVisibilityManager", "showBannerByPreset", static_cast<int>(preset));
}

}  // namespace levelplay
