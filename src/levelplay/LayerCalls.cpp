#include "levelplay/LayerCalls.h"

#include <string>

#include "platform/Engine.h"

namespace levelplay {

namespace {
engine::ArgKind kindOf(const engine::ArgValue& v) {
    switch (v.index()) {
        case 1: return engine::ArgKind::Bool;
        case 2: return engine::ArgKind::Int;
        case 3: return engine::ArgKind::Float;
        case 4: return engine::ArgKind::String;
        case 5: return engine::ArgKind::Object;
        default: return engine::ArgKind::None;
    }
}
}  // namespace

bool callLayer(std::string_view className, std::string_view op, const engine::ArgValue& argument) {
    const engine::ClassInfo* info = engine::Registry::instance().find(className);
    const engine::OpInfo* found = info ? info->op(op) : nullptr;
    if (!found) return false;
    if (found->arg != kindOf(argument)) {
        engine::log().error(std::string(className) + "." + std::string(op) + " takes " + engine::argKindName(found->arg) +
                            ", not " + engine::argKindName(kindOf(argument)) + "; call skipped");
        return false;
    }
    return engine::callOnInstance(className, op, argument);
}

void showBannerByPreset(BannerPreset preset) {
    const engine::ClassInfo* info = engine::Registry::instance().find("BannerVisibilityManager");
    const engine::OpInfo* op = info ? info->op("showBannerByPreset") : nullptr;
    if (!op) return;
    if (op->arg == engine::ArgKind::String)
        engine::callOnInstance("BannerVisibilityManager", "showBannerByPreset",
                               std::string(preset == BannerPreset::Default ? "Default" : "Preset_1"));
    else
        callLayer("BannerVisibilityManager", "showBannerByPreset", static_cast<int>(preset));
}

}  // namespace levelplay
