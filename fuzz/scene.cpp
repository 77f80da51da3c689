// Scene files, as the scene manager opens them: read, built, activated, then a few frames run.
// fuzz-seeds: assets/scenes/*.json tests/*/fixtures/scenes/*.json
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput) return -1;
    fuzz::PlacedFile file(fuzz::assetCopy() / "scenes" / "FuzzedScene.json", fuzz::asText(data, size));
    fuzz::RunEngine run;
    if (run.engine().scenes().openNow("FuzzedScene")) run.driver().step(3);
    return 0;
}
