#pragma once
// The banner layouts, called by name in the layer above level play and skipped while absent.
#include <string_view>

#include "platform/core/Registry.h"

namespace levelplay {

// The banner layouts by preset; the banner manager may take the preset by number or by name.
enum class BannerPreset { Default = 0, Preset_1 = 1 };
void showBannerByPreset(BannerPreset preset);

}  // namespace levelplay
