#pragma once
// Shared by the store tests: a temporary folder with a log that keeps its errors, and a backend
// wrapper that fails commits to a plan, the way a service that drops out or refuses does.
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/EmbeddedStore.h"
#include "support/TestEngine.h"

namespace store_fixtures {

struct Folder {
    std::filesystem::path dir;
    engine::Log log;
    std::vector<std::string> errors;
    explicit Folder(const std::string& label) : dir(testing_support::makeTempDir(label)) {
        log.subscribe([this](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error) errors.emplace_back(text);
        });
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string errorsText() const {
        std::string all;
        for (const auto& e : errors) all += e + "\n";
        return all;
    }
};

// What the next commit meets: it passes; it fails with a code and applies nothing; or it is
// applied and its answer lost (the caller hears the code).
struct Outcome {
    enum class Kind { Pass, Fail, ApplyButLose } kind = Kind::Pass;
    store::Code code = store::Code::Ok;
};

class PlannedStore final : public store::DocumentStore {
public:
    explicit PlannedStore(std::unique_ptr<store::EmbeddedStore> inner) : inner_(std::move(inner)) {}

    std::deque<Outcome> plan;                // empty: every commit passes
    std::vector<std::size_t> commitSizes;    // every commit tried, in order
    std::vector<double> commitTimes;         // set by the test's clock
    double now = 0;
    int failingGets = 0;                     // the next reads answer Unavailable

    store::EmbeddedStore& inner() { return *inner_; }

    void get(const store::DocumentPath& path, GetDone done) override {
        if (failingGets > 0) {
            --failingGets;
            due_.push_back([done = std::move(done)] {
                done(store::Status::error(store::Code::Unavailable, "planned"), store::Document{});
            });
            return;
        }
        inner_->get(path, std::move(done));
    }
    void commit(std::vector<store::Write> writes, CommitDone done) override {
        commitSizes.push_back(writes.size());
        commitTimes.push_back(now);
        Outcome next;
        if (!plan.empty()) {
            next = plan.front();
            plan.pop_front();
        }
        switch (next.kind) {
            case Outcome::Kind::Pass: inner_->commit(std::move(writes), std::move(done)); return;
            case Outcome::Kind::Fail: break;
            case Outcome::Kind::ApplyButLose: inner_->commit(std::move(writes), [](const store::Status&) {}); break;
        }
        due_.push_back([done = std::move(done), code = next.code] { done(store::Status::error(code, "planned")); });
    }
    void poll() override {
        inner_->poll();
        std::deque<std::function<void()>> now;
        now.swap(due_);
        for (auto& f : now) f();
    }
    std::string describe() const override { return inner_->describe(); }

private:
    std::unique_ptr<store::EmbeddedStore> inner_;
    std::deque<std::function<void()>> due_;
};

}  // namespace store_fixtures
