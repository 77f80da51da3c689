#pragma once
// A headless engine on the main menu with a transcript, and a script runner over it: the fixture of
// the tests that run script text and read what the transcript wrote.
#include <cstdint>
#include <sstream>
#include <string_view>
#include <variant>

#include <gtest/gtest.h>

#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/Transcript.h"
#include "support/TestEngine.h"

namespace testing_support {

struct RunnerFixture : ::testing::Test {
    explicit RunnerFixture(const char* dataName, std::uint64_t frameLimit)
        : t{engine::defaultAssetRoot(), dataName}, frameLimit_(frameLimit) {}

    TestEngine t;
    std::ostringstream out;
    app::Transcript transcript{out, /*quiet=*/false};
    int expectationsMet = 0;

    void SetUp() override {
        transcript.attach(t.engine());
        ASSERT_TRUE(t.engine().scenes().openNow("MainMenu"));
    }
    // Parses and runs `text`; a script that doesn't parse is a test failure.
    app::Outcome run(std::string_view text) { return run(text, frameLimit_); }
    app::Outcome run(std::string_view text, std::uint64_t frameLimit) {
        auto parsed = app::parseScript(text, "test.script");
        if (auto* e = std::get_if<app::ScriptError>(&parsed)) {
            ADD_FAILURE() << e->message();
            return app::Outcome::Failed;
        }
        app::ScriptRunner r(t.engine(), [this] { t.driver().step(); }, transcript, frameLimit);
        app::Outcome o = r.run(std::get<app::Script>(parsed));
        expectationsMet = r.expectationsMet();
        return o;
    }
    bool wrote(std::string_view fragment) const { return out.str().find(fragment) != std::string::npos; }
    engine::GameObject* make(const char* name, engine::GameObject* parent = nullptr) {
        return t.engine().world().createObject(name, parent);
    }

private:
    std::uint64_t frameLimit_;
};

}  // namespace testing_support
