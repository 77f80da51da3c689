// What the promotion takes from a host: list and probability files, and downloaded pictures (the
// decoder reads whatever bytes the host served into a cached file).
// fuzz-seeds: assets/promo/**/*.json assets/promo/**/*.png assets/promo/**/*.jpg
#include "platform/media/Picture.h"
#include "promotion/PromotionTypes.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput) return -1;
    const std::string_view text = fuzz::asText(data, size);
    ListReadResult list = readCrossPromoData(text, "fuzzed.json");
    if (list.units)
        for (const CrossPromoUnit& unit : *list.units) {
            const std::string name = cacheFileName(unit, Cross_Promo_Media_Type::Photo, Ad_Style::Simple);
            if (name.find('/') != std::string::npos) __builtin_trap();  // a cache file left its folder
        }
    readCPDataDetails(text);
    engine::decodePicture({data, size}, "fuzzed");
    return 0;
}
