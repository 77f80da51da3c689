// The engine log: what is written before anyone listens must still reach the listeners.
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Log;
using engine::LogLevel;

struct Heard {
    std::vector<std::string> lines;
    Log::Hook hook() {
        return [this](LogLevel level, std::string_view text) {
            lines.push_back((level == LogLevel::Error ? "error: " : "") + std::string(text));
        };
    }
};

// The engine's services start before the transcript or a console can subscribe.
TEST(Log, WhatIsWrittenBeforeAnyoneListensReachesEachListenerWhenItSubscribes) {
    Log log;
    log.setEchoToStderr(false);
    log.error("store moved aside");
    log.info("started");

    Heard transcript, console;
    log.subscribe(transcript.hook());
    log.info("first frame");
    log.subscribe(console.hook());
    log.error("later trouble");

    EXPECT_EQ(transcript.lines,
              (std::vector<std::string>{"error: store moved aside", "started", "first frame", "error: later trouble"}));
    // "first frame" had a listener when it was written; only the unheard start is given again.
    EXPECT_EQ(console.lines, (std::vector<std::string>{"error: store moved aside", "started", "error: later trouble"}));
}

TEST(Log, TheUnheardStartIsKeptWithinABound) {
    Log log;
    log.setEchoToStderr(false);
    for (int i = 0; i < 5000; ++i) log.info("line " + std::to_string(i));
    Heard late;
    log.subscribe(late.hook());
    ASSERT_FALSE(late.lines.empty());
    EXPECT_LT(late.lines.size(), 500u);
    EXPECT_EQ(late.lines.front(), "line 0");
    EXPECT_NE(late.lines.back().find("messages"), std::string::npos) << late.lines.back();
}

}  // namespace
