// Template files, used each way the engine uses them: loaded by name as a prototype (what a
// component instantiating a template does), placed twice by a scene (cloned into it and
// activated), and instantiated again while that scene runs.
// fuzz-seeds: assets/templates/*.json tests/*/fixtures/templates/*.json
#include "support/FuzzSupport.h"

namespace {
constexpr std::string_view kPlacingScene = R"({"objects": [
  {"template": "FuzzedTemplate"},
  {"template": "FuzzedTemplate", "name": "SecondCopy", "position": [1, 0, 0]}
]})";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput) return -1;
    fuzz::PlacedFile file(fuzz::assetCopy() / "templates" / "FuzzedTemplate.json", fuzz::asText(data, size));
    fuzz::PlacedFile scene(fuzz::assetCopy() / "scenes" / "FuzzedTemplateScene.json", kPlacingScene);
    fuzz::RunEngine run;
    engine::Engine& e = run.engine();
    engine::GameObject* prototype = e.loader().prototype("FuzzedTemplate");
    if (!prototype || !e.scenes().openNow("FuzzedTemplateScene")) return 0;
    run.driver().step(1);
    e.world().instantiate(*prototype);
    run.driver().step(2);
    return 0;
}
