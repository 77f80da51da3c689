#pragma once
// Calls into layers above level play (ad facade, banners, interface toggles, black screen), made
// by class and operation name and skipped while no such object is live.
#include <string_view>

#include "platform/Registry.h"

namespace levelplay {

// Skipped (false) when the class, the operation or a live instance is missing. An operation
// whose parameter doesn't match the argument is a logged error instead of a bad variant access.
bool callLayer(std::string_view className, std::string_view op, const engine::ArgValue& argument = {});

// The banner layouts by preset; the banner manager may take the preset by number or by name.
enum class BannerPreset { Default = 0, Preset_1 = 1 };
void showBannerByPreset(BannerPreset preset);

}  // namespace levelplay
