#pragma once
// The fixture assets of the interface tests: a settings asset whose click sound is "Click"
// (0.25 s) and whose success jingle is "Jingle" (1 s; no failure jingle), the two sound sprites
// and small scenes.
#include <filesystem>

namespace ui_fixtures {
inline std::filesystem::path root() { return std::filesystem::path(TRELLIS_TEST_DIR) / "ui" / "fixtures"; }
}  // namespace ui_fixtures
