#pragma once
// The analytics facade. Each post becomes one counter increment in the document store:
//
//   <event name> / <local date, "dd-MMM-yy" en-US> : { <parameter>: { <value text>: count } }
//
// written as a set with merge and a server-side increment, so other keys, maps and devices' counts
// stay as they are. After a counter write reaches the store the event's name is registered in
// "All Collection Names" / "Collections", whose fields "1", "2", ... each hold one name, once.
//
// A post is in the client's durable outbox before PostEvent returns, also while the store is not
// ready yet (the first frames), and goes out in order from `update`. Registrations run one at a
// time and each is a transaction on the registry document, so neither two posts here nor two
// devices can take the same number.
//
// Long-lived: the first facade keeps its object across scene loads and is `Instance`; a later
// one destroys its own object when it is created.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <deque>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/store/StoreClient.h"
#include "ports/Analytics.h"

class FlurryEventsHandler : public engine::Component, public ports::Analytics {
    TRELLIS_CLASS(FlurryEventsHandler)
public:
    bool isToShowLogs = false;
    static inline engine::Ref<FlurryEventsHandler> Instance;
    // The store the outbox drains into: null until start-up has made it, a frame after `start`.
    store::DocumentStore* db = nullptr;

    using ports::Analytics::PostEvent;
    // Posts LevelSelect "1" Select through Instance; for a scene's test button.
    void demoFunctions();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // The files in the data folder.
    static constexpr const char* kStoreFile = "store.db";
    static constexpr const char* kOutboxFile = "store-outbox.db";
    static constexpr const char* kRegistryCollection = "All Collection Names";
    static constexpr const char* kRegistryDocument = "Collections";

    // The counter document of a local date: "07-Mar-25".
    static std::string documentId(const engine::DateTime& at);

    // The backend start-up makes, for the current engine; the embedded store in the data folder
    // unless set (tests, and later the Firestore backend).
    using BackendFactory = std::function<std::unique_ptr<store::DocumentStore>()>;
    static void useBackend(BackendFactory make);

    // Every post once the store has counted it, for the transcript (current engine).
    struct Counted {
        std::string event, parameter, value, document;
    };
    static int subscribe(std::function<void(const Counted&)> hook);
    static void unsubscribe(int id);

    store::StoreClient* client() const { return client_.get(); }
    // Nothing queued, nothing in flight, no registration waiting: what a post started is done.
    bool settled() const {
        return registrations_.empty() && (!client_ || (client_->outbox().entries().empty() && !client_->sending()));
    }

protected:
    void PostEventMain(std::string_view gameEvent, std::string_view value, std::string_view eventParameter) override;

private:
    void AddEventData(std::string_view eventName, std::string_view eventParameter, std::string_view stringValue);
    // The document id of the clock's current day, made again only when the day changes.
    const std::string& today();
    void CheckAndAddCollection(std::string_view collectionName);
    void counted(const store::OutboxEntry& entry);
    void registerNext();
    void connect();
    void openOutbox();

    std::unique_ptr<store::StoreClient> client_;
    std::uint64_t startFrame_ = 0;
    bool started_ = false;
    bool duplicate_ = false;
    std::deque<std::string> registrations_;  // waiting, the front one running
    bool registering_ = false;
    std::string day_;  // today()'s, for the date below
    int dayYear_ = 0, dayMonth_ = 0, dayOfMonth_ = 0;
};
