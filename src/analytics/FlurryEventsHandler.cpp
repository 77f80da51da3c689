#include "analytics/FlurryEventsHandler.h"

#include <filesystem>

#include <fmt/format.h>

#include <algorithm>

#include "platform/device/Application.h"
#include "platform/runtime/Engine.h"
#include "platform/store/EmbeddedStore.h"
#include "ports/Port.h"

TRELLIS_REGISTER(FlurryEventsHandler)
void FlurryEventsHandler::bind(engine::ClassBuilder<FlurryEventsHandler>& b) {
    b.field("isToShowLogs", &FlurryEventsHandler::isToShowLogs);
    b.op("demoFunctions", &FlurryEventsHandler::demoFunctions);
}

namespace {

struct Factory {
    FlurryEventsHandler::BackendFactory make;
};

struct Hooks {
    std::vector<std::pair<int, std::function<void(const FlurryEventsHandler::Counted&)>>> list;
    int next = 1;
};

}  // namespace

void FlurryEventsHandler::useBackend(BackendFactory make) { engine::perEngine<Factory>().make = std::move(make); }

int FlurryEventsHandler::subscribe(std::function<void(const Counted&)> hook) {
    Hooks& hooks = engine::perEngine<Hooks>();
    hooks.list.emplace_back(hooks.next, std::move(hook));
    return hooks.next++;
}

void FlurryEventsHandler::unsubscribe(int id) {
    auto& list = engine::perEngine<Hooks>().list;
    std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
}

std::string FlurryEventsHandler::documentId(const engine::DateTime& at) {
    // The en-US abbreviations, whatever the machine's locale.
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int month = std::clamp(at.month, 1, 12);
    const int year = ((at.year % 100) + 100) % 100;
    const char* m = kMonths[month - 1];
    // Nine characters by hand: every post makes one, and the formatting library is most of its cost.
    if (at.day >= 0 && at.day <= 99) {
        const char text[] = {static_cast<char>('0' + at.day / 10), static_cast<char>('0' + at.day % 10), '-', m[0], m[1],
                             m[2], '-', static_cast<char>('0' + year / 10), static_cast<char>('0' + year % 10)};
        return std::string(text, sizeof text);
    }
    return fmt::format("{:02}-{}-{:02}", at.day, m, year);
}

void FlurryEventsHandler::awake() {
    // Two facades woken together leave exactly one: the first to look sees the other and goes.
    for (FlurryEventsHandler* other : engine::world().findObjectsOfType<FlurryEventsHandler>(true))
        if (other != this && !other->duplicate_ && !other->gameObject()->isDestroying()) {
            duplicate_ = true;
            engine::world().destroy(gameObject());
            return;
        }
    engine::world().dontDestroyOnLoad(gameObject());
    if (!Instance) Instance = engine::Ref<FlurryEventsHandler>(this);
    if (Instance.get() != this) return;

    ports::provide<ports::Analytics>(this);
    // Posts a killed run left behind are sent now; otherwise the outbox (and the store after it)
    // is opened by the first post, so a launch creates no files and waits for no disk.
    std::error_code ec;
    if (std::filesystem::exists(engine::app().dataFolder() / kOutboxFile, ec)) openOutbox();
}

void FlurryEventsHandler::openOutbox() {
    if (client_) return;
    // Posts are kept from now on, whether the store is ready or not.
    client_ = std::make_unique<store::StoreClient>(engine::app().dataFolder() / kOutboxFile, engine::log());
    client_->onSent([this](const store::OutboxEntry& entry, const store::Status& status) {
        // A refused counter was logged by the client; only a counted event is registered.
        if (status.ok()) counted(entry);
    });
}

void FlurryEventsHandler::start() {
    started_ = true;
    startFrame_ = engine::time().frameCount;
}

// The store is made a frame after start, as a client library's readiness check answers later:
// whatever is posted before then waits in the outbox.
void FlurryEventsHandler::connect() {
    if (!client_) return;
    const BackendFactory& make = engine::perEngine<Factory>().make;
    std::unique_ptr<store::DocumentStore> backend =
        make ? make() : std::make_unique<store::EmbeddedStore>(engine::app().dataFolder() / kStoreFile, engine::log());
    db = backend.get();
    client_->attach(std::move(backend));
}

void FlurryEventsHandler::update() {
    if (!client_) return;
    if (!db && started_ && engine::time().frameCount > startFrame_) connect();
    client_->step(engine::time().unscaledTime);
}

void FlurryEventsHandler::onDestroy() {
    ports::withdraw<ports::Analytics>(this);
    db = nullptr;
    client_.reset();
}

void FlurryEventsHandler::demoFunctions() {
    if (Instance) Instance->PostEvent(ports::GameEvent::LevelSelect, std::string("1"), ports::EventParameter::Select);
}

void FlurryEventsHandler::PostEventMain(std::string_view gameEvent, std::string_view value,
                                        std::string_view eventParameter) {
    if (isToShowLogs) {
        engine::log().info("<color=green>< ---------------------------></color>");
        engine::log().info(fmt::format("Event:  <color=purple>{}</color>", gameEvent));
        engine::log().info(fmt::format("{}: <color=yellow>{}</color>", eventParameter, value));
        engine::log().info("<color=red>< ---------------------------></color>");
    }
    AddEventData(gameEvent, eventParameter, value);
}

const std::string& FlurryEventsHandler::today() {
    const engine::DateTime now = engine::clock().now();
    if (now.day != dayOfMonth_ || now.month != dayMonth_ || now.year != dayYear_ || day_.empty()) {
        day_ = documentId(now);
        dayYear_ = now.year;
        dayMonth_ = now.month;
        dayOfMonth_ = now.day;
    }
    return day_;
}

void FlurryEventsHandler::AddEventData(std::string_view eventName, std::string_view eventParameter,
                                       std::string_view stringValue) {
    if (Instance.get() != this) return;  // a duplicate facade on its way out
    // The store has no empty names; such a post (an event value outside the enumeration, an empty
    // text) would be refused by every commit, so it is refused here, once, with what it was.
    if (eventName.empty() || eventParameter.empty() || stringValue.empty()) {
        engine::log().error(fmt::format("analytics: a post needs an event, a parameter and a value; got '{}', '{}', '{}'",
                                        eventName, eventParameter, stringValue));
        return;
    }
    // Counter document = the day; field = parameter, value; a merge of nothing else, raised by 1.
    const store::CounterStep counter{eventName, today(), eventParameter, stringValue, 1};
    openOutbox();
    client_->enqueue(counter, eventName);
}

void FlurryEventsHandler::counted(const store::OutboxEntry& entry) {
    // Entries are this facade's own: one counter step of parameter / value.
    const auto step = entry.counter();
    if (step && !engine::perEngine<Hooks>().list.empty()) {
        const Counted c{std::string(step->collection), std::string(step->parameter), std::string(step->value),
                        std::string(step->document)};
        // A copy: a hook may subscribe or unsubscribe.
        const auto hooks = engine::perEngine<Hooks>().list;
        for (const auto& [id, hook] : hooks) hook(c);
    }
    CheckAndAddCollection(entry.note());
}

void FlurryEventsHandler::CheckAndAddCollection(std::string_view collectionName) {
    // One waiting check per name is enough: it reads the registry when its turn comes. (A drain
    // frame answers hundreds of posts of a few events: most find theirs waiting.)
    if (std::find(registrations_.begin() + (registering_ ? 1 : 0), registrations_.end(), collectionName) ==
        registrations_.end())
        registrations_.emplace_back(collectionName);
    registerNext();
}

void FlurryEventsHandler::registerNext() {
    if (registering_ || registrations_.empty() || !client_) return;
    registering_ = true;
    const std::string name = registrations_.front();
    const store::DocumentPath registry{kRegistryCollection, kRegistryDocument};
    auto decide = [registry, name](const store::Document& doc) -> std::vector<store::Write> {
        if (!doc.exists) return {store::Write::set(registry, {{"1", name}})};
        for (const auto& item : doc.fields.items())
            if (item.value() == name) return {};
        // The next of the consecutive keys; a registry someone damaged by hand never loses a name
        // to an overwrite.
        std::size_t next = doc.fields.size() + 1;
        while (doc.fields.contains(std::to_string(next))) ++next;
        return {store::Write::merge(registry, {{std::to_string(next), name}})};
    };
    client_->transaction(registry, decide, [this, name](const store::Status& status) {
        if (!status.ok())
            engine::log().error(fmt::format("analytics: registering {} in {}/{} failed ({}: {}); the next post of it "
                                            "tries again",
                                            name, kRegistryCollection, kRegistryDocument, store::codeName(status.code),
                                            status.message));
        registrations_.pop_front();
        registering_ = false;
        registerNext();
    });
}
