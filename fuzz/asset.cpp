// Asset files, loaded by name through the resources service, as a component's reference or a
// settings getter would load them. Loading an asset needs no engine, only the service.
// fuzz-seeds: assets/**/*.asset tests/*/fixtures/**/*.asset
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput) return -1;
    // Files are indexed when the service starts, so the file is in place first.
    fuzz::PlacedFile file(fuzz::assetCopy() / "FuzzedAsset.asset", fuzz::asText(data, size));
    engine::Log log;
    fuzz::quiet(log);
    engine::Resources resources(fuzz::assetCopy(), log);
    resources.load("FuzzedAsset");
    return 0;
}
