// The HTTP client against loopback peers: outcomes and error kinds, refusals, cancellation, the
// frame's delivery point, TLS verification, and shutdown with requests in flight.
#include <gtest/gtest.h>

#include <thread>

#include <atomic>
#include <optional>

#include "net/LoopbackServer.h"
#include "platform/core/Registry.h"
#include "support/TestEngine.h"

using namespace engine;
using net_test::LoopbackServer;
using net_test::stepUntil;
using net_test::yieldUntil;
using testing_support::TestEngine;

namespace {

// Runs the engine's HTTP client against a local server and checks what each request reports, when
// its callback runs and what silences it. The routes registered here give the server its
// behaviours: plain answers, redirect chains, large or compressed bodies, an echo, and a handler
// that waits until released. A request goes from the test to the client's worker, and its
// completion then waits until a stepped frame delivers it, so tests step frames to hear a result
// and merely yield to let the worker finish unheard. Handles must stay alive until then, since
// dropping one cancels its request.
void addRoutes(LoopbackServer& server) {
    auto& r = server.routes();
    r.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Test", "yes");
        res.set_content("hello", "text/plain");
    });
    r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such page", "text/plain");
    });
    r.Get(R"(/redirect/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        // The number is the count of hops still to come: /redirect/3 leads to 2, 1 and 0, which is
        // three redirects before "landed".
        int left = std::stoi(req.matches[1]);
        if (left > 0) res.set_redirect("/redirect/" + std::to_string(left - 1));
        else res.set_content("landed", "text/plain");
    });
    r.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    r.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(2048, 'x'), "application/octet-stream");
    });
    // No Content-Length: the cap must hold while the body streams in.
    r.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
        // The provider is called again with the growing offset until done() is signalled. Eight
        // chunks of 256 bytes make 2048, so a cap of 1000 is crossed inside the fourth chunk.
        res.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= 2048) {
                sink.done();
                return true;
            }
            std::string chunk(256, 'y');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    // Compressible text: sent gzip- or brotli-encoded, a hundred bytes or so on the wire.
    r.Get("/zeros", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(100'000, '0'), "text/plain");
    });
    // The server is captured by reference for its hold(). Once released it stays released, so
    // later calls to this route would answer at once.
    r.Get("/hang", [&server](const httplib::Request&, httplib::Response& res) {
        server.hold();
        res.set_content("late", "text/plain");
    });
    r.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Echo", "1");
        // Fields are joined by bars, and an absent header leaves an empty field: a post without
        // Authorization gives "POST|text/plain||made".
        res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" +
                            req.get_header_value("Authorization") + "|" + req.body,
                        "text/plain");
    });
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        addRoutes(server);
        server.start();
    }
    HttpClient& http() { return t.engine().http(); }
    // Changes the current settings rather than fresh ones, so a caller wanting a known start sets
    // the defaults first. An empty tweak is skipped because calling an empty std::function throws.
    // The assertion inside returns from this helper only, not from the calling test.
    void settle(const std::function<void(HttpSettings&)>& tweak) {
        HttpSettings s = http().settings();
        if (tweak) tweak(s);
        ASSERT_TRUE(http().setSettings(s));
    }
    std::optional<HttpResponse> fetch(HttpRequest request) {
        std::optional<HttpResponse> got;
        // The handle is kept in a local because destroying it would cancel the request. It is
        // declared after the result it writes to, so it is destroyed first, and a wait that runs
        // out leaves no callback pointing at a dead variable.
        auto handle = http().send(std::move(request), [&](const HttpResponse& r) { got = r; });
        EXPECT_TRUE(stepUntil(t.driver(), [&] { return got.has_value(); })) << "no completion";
        return got;
    }
    std::optional<HttpResponse> fetch(const std::string& url) { return fetch(HttpRequest{HttpMethod::Get, url, {}, {}}); }

    LoopbackServer server;  // before the engine: it outlives the client's worker
    TestEngine t;
};

// --- outcomes ---

struct OutcomeCase {
    const char* name;
    std::string path;
    std::function<void(HttpSettings&)> tweak;
    HttpError error;
    // The last status received, even when the request then fails: 302 for a redirect not followed,
    // 0 when no response came at all.
    long status;
    std::string body;
};

TEST_F(HttpClientTest, OutcomesAndErrorKinds) {
    // The caps are tested on both sides of their edge: 3 redirects pass with a cap of 3 and the
    // fourth fails, and a 2048-byte body passes at 2048 but not at 2047. The zeros are small on
    // the wire, so their failure at 10,000 shows that decoded bytes are what counts. A failed
    // request hands over no partial body.
    const OutcomeCase cases[] = {
        {"200 with its body", "/hello", {}, HttpError::None, 200, "hello"},
        {"404 passed through", "/missing", {}, HttpError::None, 404, "no such page"},
        {"redirects within the cap", "/redirect/3", [](auto& s) { s.maxRedirects = 3; }, HttpError::None, 200, "landed"},
        {"one redirect past the cap", "/redirect/4", [](auto& s) { s.maxRedirects = 3; }, HttpError::TooManyRedirects, 302, ""},
        {"no redirects allowed", "/redirect/1", [](auto& s) { s.maxRedirects = 0; }, HttpError::TooManyRedirects, 302, ""},
        {"redirect to a local file refused", "/to-file", {}, HttpError::BadUrl, 302, ""},
        {"body of exactly the cap", "/big", [](auto& s) { s.maxBodyBytes = 2048; }, HttpError::None, 200, std::string(2048, 'x')},
        {"announced body past the cap", "/big", [](auto& s) { s.maxBodyBytes = 2047; }, HttpError::TooLarge, 200, ""},
        {"streamed body past the cap", "/big-chunked", [](auto& s) { s.maxBodyBytes = 1000; }, HttpError::TooLarge, 200, ""},
        {"compressed body decoded", "/zeros", {}, HttpError::None, 200, std::string(100'000, '0')},
        {"compressed body past the cap once decoded", "/zeros", [](auto& s) { s.maxBodyBytes = 10'000; },
         HttpError::TooLarge, 200, ""},
        {"slow server past the total timeout", "/hang", [](auto& s) { s.totalTimeout = 0.2; }, HttpError::Timeout, 0, ""},
    };
    const HttpSettings defaults = http().settings();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the tweak of the row before, which would otherwise carry over into this one.
        ASSERT_TRUE(http().setSettings(defaults));
        settle(c.tweak);
        auto r = fetch(server.url(c.path));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->error, c.error) << httpErrorName(r->error) << ": " << r->message;
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->body, c.body);
        // A message comes with every error and with no success. A 404 counts as a success here,
        // with an empty message, though ok() is false for it.
        EXPECT_EQ(r->message.empty(), c.error == HttpError::None) << r->message;
        EXPECT_EQ(r->ok(), c.error == HttpError::None && c.status == 200);
    }
}

TEST_F(HttpClientTest, HeadersOfTheFinalResponseAndTheBodyAsBytes) {
    auto r = fetch(server.url("/hello"));
    ASSERT_TRUE(r);
    // Header names are looked up without regard to case: the server sent "X-Test".
    EXPECT_EQ(r->header("x-test"), "yes");
    EXPECT_EQ(r->header("Content-Type"), "text/plain");
    EXPECT_EQ(r->header("X-Absent"), "");
    ASSERT_EQ(r->bytes().size(), 5u);
    EXPECT_EQ(r->bytes()[0], 'h');
    // After redirects, only the last response's headers remain (no Location from the hops).
    auto landed = fetch(server.url("/redirect/2"));
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->header("Location"), "");
    // The compressed cases of the outcome table are compressed indeed, and arrive decoded.
    auto zeros = fetch(server.url("/zeros"));
    ASSERT_TRUE(zeros);
    EXPECT_NE(zeros->header("Content-Encoding"), "");
    // Content-Length still gives the size on the wire, well below the 100,000 bytes of the decoded
    // body.
    EXPECT_LT(std::stoul(std::string(zeros->header("Content-Length"))), 10'000u);
    EXPECT_EQ(zeros->body.size(), 100'000u);
}

TEST_F(HttpClientTest, PostSendsItsBodyAndHeadersAndNeverLogsThem) {
    const std::string token = "Bearer secret-token-123";
    auto r = fetch(HttpRequest{HttpMethod::Post, server.url("/echo"),
                               {{"Content-Type", "application/json"}, {"Authorization", token}}, R"({"n":1})"});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok()) << r->message;
    EXPECT_EQ(r->body, "POST|application/json|" + token + R"(|{"n":1})");
    EXPECT_EQ(r->header("X-Echo"), "1");
    // A refused header names the header, not its value.
    auto refused = fetch(HttpRequest{HttpMethod::Post, server.url("/echo"), {{"Authorization", token + "\r\nX: y"}}, "{}"});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error, HttpError::BadHeader);
    EXPECT_EQ(refused->message.find("secret"), std::string::npos) << refused->message;
    // Covers both requests above, the one sent and the one refused, over all the log lines
    // captured.
    for (auto& line : t.lines) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// A body made on the worker goes out as a given one would; one its maker refuses is never sent.
TEST_F(HttpClientTest, ABodyMadeOnTheWorkerIsSentAndARefusedOneEndsTheRequest) {
    const auto caller = std::this_thread::get_id();
    // Shared with the maker, which runs on another thread and holds its own reference. The id is
    // read only after the completion has arrived, so the write has happened by then.
    auto madeOn = std::make_shared<std::thread::id>();
    HttpRequest made{HttpMethod::Post, server.url("/echo"), {{"Content-Type", "text/plain"}}, {}};
    made.makeBody = [madeOn](std::string& body, std::string&) {
        *madeOn = std::this_thread::get_id();
        body = "made";
        return true;
    };
    auto r = fetch(std::move(made));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok()) << r->message;
    EXPECT_EQ(r->body, "POST|text/plain||made");
    // A default thread id also differs from the caller's, so this check needs the echoed "made"
    // above it as proof that the maker ran.
    EXPECT_NE(*madeOn, caller);

    HttpRequest refused{HttpMethod::Post, server.url("/echo"), {}, {}};
    refused.makeBody = [](std::string&, std::string& why) {
        why = "a write has no collection";
        return false;
    };
    auto no = fetch(std::move(refused));
    ASSERT_TRUE(no);
    EXPECT_EQ(no->error, HttpError::BadBody);
    // The maker's own reason becomes the message of the response. Status 0 confirms that no answer
    // was received.
    EXPECT_EQ(no->message, "a write has no collection");
    EXPECT_EQ(no->status, 0);
}

TEST_F(HttpClientTest, ConnectionRefusedIsNoConnectionAndMarksTheNetworkUnreachable) {
    // The state starts as Unknown and changes only with evidence about the network, followed here
    // through NotReachable to Reachable.
    EXPECT_EQ(http().reachability(), Reachability::Unknown);
    auto refused = fetch("http://127.0.0.1:" + std::to_string(net_test::closedPort()) + "/hello");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error, HttpError::NoConnection) << refused->message;
    EXPECT_EQ(refused->status, 0);
    EXPECT_EQ(http().reachability(), Reachability::NotReachable);
    // A bad URL says nothing about the network; a response of any status means it is reachable.
    ASSERT_TRUE(fetch("file:///etc/passwd"));
    EXPECT_EQ(http().reachability(), Reachability::NotReachable);
    ASSERT_TRUE(fetch(server.url("/missing")));
    EXPECT_EQ(http().reachability(), Reachability::Reachable);
}

// --- refused before sending ---

TEST_F(HttpClientTest, OnlyHttpAndHttpsUrlsAreSent) {
    // The last entry passes its length of 19 so that the zero byte and the "x" after it are kept.
    // Built from the plain literal, the string would end at 17 characters and be a valid URL.
    const std::string urls[] = {
        "file:///etc/passwd", "FILE:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "dict://127.0.0.1/",
        "javascript:alert(1)", "", "not a url", "127.0.0.1/hello", "http://",
        "http://127.0.0.1/a b", "http://127.0.0.1/\r\nX-Injected: 1", std::string("http://127.0.0.1/\0x", 19),
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        std::optional<HttpResponse> got;
        auto handle = http().get(url, [&](const HttpResponse& r) { got = r; });
        EXPECT_FALSE(got) << "a refusal is delivered at the frame's delivery point, not at once";
        // One frame is enough, as a refusal has no transfer to wait for.
        t.driver().step();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->error, HttpError::BadUrl) << got->message;
        EXPECT_FALSE(got->message.empty());
    }
    EXPECT_EQ(http().inFlight(), 0u) << "nothing was handed to the worker";
    // Schemes are compared as URLs compare them, without regard to case.
    std::string upper = server.url("/hello");
    upper.replace(0, 4, "HTTP");
    auto r = fetch(upper);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok()) << r->message;
}

TEST_F(HttpClientTest, BadHeadersAreRefused) {
    // Bad names are empty or hold a space or colon, and bad values hold a line break or a zero
    // byte. In the last row a good header comes first, so checking only the first one would not
    // do.
    const HttpHeaders cases[] = {
        {{"", "v"}}, {{"X Y", "v"}}, {{"X:Y", "v"}}, {{"X", "a\r\nInjected: 1"}}, {{"X", "a\nb"}},
        {{"Fine", "ok"}, {"X", std::string("a\0b", 3)}},
    };
    for (auto& headers : cases) {
        // The last header is the bad one in each row, so its name identifies the case.
        SCOPED_TRACE(headers.back().first);
        auto r = fetch(HttpRequest{HttpMethod::Get, server.url("/hello"), headers, {}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->error, HttpError::BadHeader) << r->message;
    }
}

TEST_F(HttpClientTest, SettingsOutOfRangeAreRefused) {
    // NaN needs its own row because it compares false with any bound, so a check such as "not
    // above zero" written as a comparison can let it through. For redirects -1 is refused while 0
    // is a valid setting that allows none.
    const std::function<void(HttpSettings&)> cases[] = {
        [](auto& s) { s.connectTimeout = 0; },
        [](auto& s) { s.totalTimeout = -1; },
        [](auto& s) { s.totalTimeout = std::numeric_limits<double>::quiet_NaN(); },
        [](auto& s) { s.connectTimeout = std::numeric_limits<double>::infinity(); },
        [](auto& s) { s.maxBodyBytes = 0; },
        [](auto& s) { s.maxRedirects = -1; },
        [](auto& s) { s.maxRedirects = HttpSettings::kMaxRedirects + 1; },
    };
    const HttpSettings before = http().settings();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        HttpSettings s = before;
        cases[i](s);
        // Drops the error of the row before, so that exactly one is expected for each refusal.
        t.errors.clear();
        EXPECT_FALSE(http().setSettings(s));
        ASSERT_EQ(t.errors.size(), 1u);
        EXPECT_NE(t.errors[0].find("HTTP settings refused"), std::string::npos) << t.errors[0];
        // A refusal must leave the old settings in force as a whole, not take over some of the
        // fields.
        EXPECT_EQ(http().settings().totalTimeout, before.totalTimeout);
        EXPECT_EQ(http().settings().maxRedirects, before.maxRedirects);
    }
}

// --- cancellation ---

struct CancelCase {
    const char* name;
    std::string path;
    bool workerFinishesFirst;  // cancel only once the completion waits for delivery
    bool replaced;             // the handle then holds another request
    std::function<void(HttpClient&, HttpRequestHandle&)> cancel;
};

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
    // Moving the handle into a local destroys it at the end of the lambda and leaves the original
    // empty. In the last row the assignment drops the old request, and the new one, refused for
    // its URL, stays pending until the next frame delivers it.
    const CancelCase cases[] = {
        {"handle destroyed while in flight", "/hang", false, false, [](auto&, auto& h) { HttpRequestHandle gone = std::move(h); }},
        {"handle destroyed after the worker finished", "/hello", true, false,
         [](auto&, auto& h) { HttpRequestHandle gone = std::move(h); }},
        {"cancel() while in flight", "/hang", false, false, [](auto&, auto& h) { h.cancel(); }},
        {"handle given another request", "/hello", true, true, [](auto& http, auto& h) { h = http.get("file:///x", {}); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        auto handle = http().get(server.url(c.path), [&](const HttpResponse&) { ++calls; });
        EXPECT_TRUE(handle.pending());
        if (c.workerFinishesFirst) {
            // Yields without stepping, so the completion is ready but undelivered when the cancel
            // comes.
            ASSERT_TRUE(yieldUntil([&] { return http().awaitingDelivery() > 0; }));
        }
        c.cancel(http(), handle);
        EXPECT_EQ(handle.pending(), c.replaced);
        // The worker lets go of the transfer; then a few more frames deliver whatever was waiting.
        ASSERT_TRUE(stepUntil(t.driver(), [&] { return http().inFlight() == 0 && http().awaitingDelivery() == 0; }));
        t.driver().step(3);
        EXPECT_EQ(calls, 0);
    }
}

// Sends its request on start and keeps the handle as a member, so the request ends with the
// component. The callback uses the component through its captured pointer and must not run after
// that. Both url and calls have to be set before start runs.
class Requester : public Component {
    TRELLIS_CLASS(Requester)
public:
    void start() override {
        request = engine::http().get(url, [this](const HttpResponse&) { ++*calls; });
    }
    std::string url;
    int* calls = nullptr;
    HttpRequestHandle request;
};
TRELLIS_REGISTER(Requester)
void Requester::bind(ClassBuilder<Requester>&) {}

TEST_F(HttpClientTest, DestroyingTheRequestingComponentCancelsItsRequest) {
    int calls = 0;
    GameObject* o = t.engine().world().createObject("Requester");
    auto* requester = o->addComponent<Requester>();
    requester->url = server.url("/hang");
    requester->calls = &calls;
    // Stepping runs the component's start, and the count shows that the request has reached the
    // server's handler.
    ASSERT_TRUE(stepUntil(t.driver(), [&] { return server.holding() == 1; }));
    ASSERT_TRUE(requester->request.pending());
    t.engine().world().destroy(o);
    t.driver().step();
    server.release();  // the server answers now: too late for anyone to hear
    ASSERT_TRUE(stepUntil(t.driver(), [&] { return http().inFlight() == 0 && http().awaitingDelivery() == 0; }));
    t.driver().step(3);
    EXPECT_EQ(calls, 0);
}

// Unlike dropping a handle, which silences the callback, cancelAll runs each pending callback with
// the error Cancelled. The handles are kept, or there would be no callbacks left to run.
TEST_F(HttpClientTest, CancelAllCompletesEveryPendingRequestAsCancelled) {
    std::vector<HttpError> got;
    auto a = http().get(server.url("/hang"), [&](const HttpResponse& r) { got.push_back(r.error); });
    auto b = http().get(server.url("/hang"), [&](const HttpResponse& r) { got.push_back(r.error); });
    http().cancelAll();
    t.driver().step();
    EXPECT_EQ(got, (std::vector<HttpError>{HttpError::Cancelled, HttpError::Cancelled}));
    // The callbacks have already run while the worker may still be ending the transfers. Further
    // frames check that their late ends are not reported again.
    ASSERT_TRUE(stepUntil(t.driver(), [&] { return http().inFlight() == 0; }));
    t.driver().step(3);
    EXPECT_EQ(got.size(), 2u) << "each request completes once";
}

// --- the delivery point ---

std::vector<std::string>* journal = nullptr;

// Records each update with its frame number, giving a mark to order the HTTP callbacks against. It
// writes through the shared journal pointer and stays silent while that is null.
class UpdateProbe : public Component {
    TRELLIS_CLASS(UpdateProbe)
    void update() override {
        if (journal) journal->push_back("update " + std::to_string(engine::time().frameCount));
    }
};
TRELLIS_REGISTER(UpdateProbe)
void UpdateProbe::bind(ClassBuilder<UpdateProbe>&) {}

TEST_F(HttpClientTest, CompletionsArriveOnlyAtTheFramesDeliveryPointBeforeUpdate) {
    std::vector<std::string> log;
    journal = &log;
    t.engine().world().createObject("Probe")->addComponent<UpdateProbe>();
    t.driver().step();
    // Declared outside the callback that fills it: a handle local to the callback would cancel the
    // second request on return.
    HttpRequestHandle second;
    auto first = http().get(server.url("/hello"), [&](const HttpResponse& r) {
        log.push_back("first " + std::to_string(engine::time().frameCount) + " " + r.body);
        // A request made and finished while callbacks run is delivered at the next frame, not now.
        second = http().get(server.url("/missing"), [&](const HttpResponse& r2) {
            log.push_back("second " + std::to_string(engine::time().frameCount) + " " + std::to_string(r2.status));
        });
        // Waiting inside the callback makes sure the second completion is ready while the first
        // delivery is still running, which is the case under test.
        EXPECT_TRUE(yieldUntil([&] { return http().awaitingDelivery() > 0; }));
        http().deliver();  // a nested delivery does nothing
    });
    // Finished by the worker, yet nobody hears of it between frames.
    ASSERT_TRUE(yieldUntil([&] { return http().awaitingDelivery() > 0; }));
    for (auto& line : log) EXPECT_FALSE(line.starts_with("first")) << line;
    // Drops the update lines of earlier frames, so that the log holds just the two frames that
    // follow.
    log.clear();
    t.driver().step(2);
    // The log is a local while the probe lives on in the fixture's engine, so the pointer must not
    // outlast this test.
    journal = nullptr;
    // The two frames are the last two counted. If the count ends at 3, the log reads "first 2
    // hello", "update 2", "second 3 404", "update 3".
    const auto f = std::to_string(t.engine().time().frameCount - 1);
    const auto g = std::to_string(t.engine().time().frameCount);
    EXPECT_EQ(log, (std::vector<std::string>{"first " + f + " hello", "update " + f, "second " + g + " 404", "update " + g}));
}

TEST_F(HttpClientTest, ACallbackThatThrowsIsLoggedAndTheOthersStillRun) {
    int calls = 0;
    auto a = http().get(server.url("/hello"), [](const HttpResponse&) { throw std::runtime_error("boom"); });
    auto b = http().get(server.url("/hello"), [&](const HttpResponse&) { ++calls; });
    // The two requests may finish in either order, so the wait covers both. The handle of the
    // throwing callback has to stop pending as well.
    ASSERT_TRUE(stepUntil(t.driver(), [&] { return calls == 1 && !a.pending(); }));
    EXPECT_TRUE(t.logged("An HTTP completion callback threw: boom"));
}

// --- shutdown ---

TEST(HttpClientShutdown, AnEngineGoesPromptlyWithRequestsInFlightAndNoCallbackRuns) {
    LoopbackServer server;
    addRoutes(server);
    server.start();
    // Shared with the callbacks by value, so the counter exists for as long as any of them does.
    auto calls = std::make_shared<int>(0);
    // Lives outside the engine's scope to be destroyed after the client, while the handle named
    // inside goes before it.
    HttpRequestHandle outliving;
    {
        TestEngine t;
        // Long timeouts: only the shutdown itself may end these transfers.
        HttpSettings s;
        // Ten minutes is far beyond the 20 seconds a wait may last here, so a timeout can't be
        // what ends the transfers.
        s.totalTimeout = 600;
        ASSERT_TRUE(t.engine().http().setSettings(s));
        outliving = t.engine().http().get(server.url("/hang"), [calls](const HttpResponse&) { ++*calls; });
        auto inside = t.engine().http().get(server.url("/hang"), [calls](const HttpResponse&) { ++*calls; });
        // Both handlers are held and nobody releases them before the engine goes, so its shutdown
        // has to abandon live transfers.
        ASSERT_TRUE(stepUntil(t.driver(), [&] { return server.holding() == 2; })) << "both reached the server";
        t.driver().step(3);
    }
    EXPECT_EQ(*calls, 0);
    EXPECT_FALSE(outliving.pending());
    outliving.cancel();  // the client is gone: a handle that outlives it is inert
}

// --- TLS ---

struct TlsCase {
    const char* name;
    std::string subjectAltName;  // of the server's certificate
    // Chooses the client's CA file: the server's own certificate, the default setting left alone,
    // or a path where no file exists.
    enum { Trusted, SystemBundle, MissingFile } ca;
    HttpError error;
};

TEST(HttpClientTls, PeerAndHostAreVerified) {
    // Each failing row breaks one thing. In the third the certificate is trusted but made out for
    // another host, so only the host check can refuse it.
    const TlsCase cases[] = {
        {"our CA, our address", "IP:127.0.0.1", TlsCase::Trusted, HttpError::None},
        {"self-signed, system bundle only", "IP:127.0.0.1", TlsCase::SystemBundle, HttpError::Tls},
        {"our CA, another host's certificate", "DNS:elsewhere.test", TlsCase::Trusted, HttpError::Tls},
        {"CA file that isn't there", "IP:127.0.0.1", TlsCase::MissingFile, HttpError::Tls},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = testing_support::makeTempDir("tls");
        net_test::writeSelfSignedCertificate(dir, c.subjectAltName);
        LoopbackServer server(std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str()));
        // A certificate or key that didn't load would otherwise pass for the TLS failure some rows
        // expect.
        ASSERT_TRUE(server.routes().is_valid());
        addRoutes(server);
        server.start();
        TestEngine t;
        HttpSettings s;
        if (c.ca == TlsCase::Trusted) s.caFile = (dir / "cert.pem").string();
        if (c.ca == TlsCase::MissingFile) s.caFile = (dir / "absent.pem").string();
        // Settings with a missing CA file are accepted, and the fault appears as a Tls error on
        // the request.
        ASSERT_TRUE(t.engine().http().setSettings(s));
        std::optional<HttpResponse> got;
        auto handle = t.engine().http().get(server.url("/hello"), [&](const HttpResponse& r) { got = r; });
        ASSERT_TRUE(stepUntil(t.driver(), [&] { return got.has_value(); }));
        EXPECT_EQ(got->error, c.error) << httpErrorName(got->error) << ": " << got->message;
        // When verification fails, nothing of the response reaches the caller.
        EXPECT_EQ(got->body, c.error == HttpError::None ? "hello" : "");
        std::filesystem::remove_all(dir);
    }
}

TEST_F(HttpClientTest, HttpsToAPlainServerIsATlsFailure) {
    std::string url = server.url("/hello");
    // Replaces the four letters of "http" and keeps the port, so the connection itself succeeds
    // and only the TLS handshake fails. The error is therefore Tls and not NoConnection.
    url.replace(0, 4, "https");
    auto r = fetch(url);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->error, HttpError::Tls) << r->message;
}

}  // namespace
