// Input scripts, through the parser the runner uses before anything runs.
// fuzz-seeds: assets/scripts/*.script tests/e2e/*.script
#include <variant>

#include "app/Script.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput) return -1;
    auto parsed = app::parseScript(fuzz::asText(data, size), "fuzzed.script");
    // The error's message is what the runner prints; building it is part of the parse.
    if (const auto* error = std::get_if<app::ScriptError>(&parsed)) (void)error->message();
    return 0;
}
