/*
 * Runs the HTTP client against loopback servers started inside the tests and checks the outcome,
 * the status and the bytes handed to the sink. Most cases go through fetch(), which builds a new
 * client for each request and collects the sink's blocks into a Fetch; the slow-transfer test
 * builds its own client because it needs a keepGoing callback and a low-speed line. Routes have to
 * be registered before they are fetched, and the tables then pair each path with the result it
 * must give. baseUrl() ends in a slash, so the loops drop the first character of a path before
 * joining the two.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/http/Http.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

// Keeps what get() returned apart from what its sink was handed, so a test can check that a
// refused response delivered nothing.
struct Fetch {
    platform::HttpResult result;
    std::string body;
    int blocks = 0;
};

// Setting no_proxy keeps a proxy configured in the environment from taking the loopback requests.
// The default limit of 0 lets the bodies of the other tests through whole, so it does not stand
// for an empty body.
Fetch fetch(const std::string& url, uint64_t maxBodyBytes = 0) {
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    platform::HttpOptions options;
    options.connectTimeoutSeconds = 5;
    options.stallSeconds = 5;
    options.maxBodyBytes = maxBodyBytes;
    platform::HttpClient client(options);
    Fetch f;
    // The sink writes into f by reference while get() runs. Appending with an explicit size keeps
    // zero bytes, which a plain C string append would stop at.
    f.result = client.get(url, [&](const char* data, size_t size) {
        f.body.append(data, size);
        ++f.blocks;
        return true;
    });
    return f;
}

TEST(Http, OnlyWholeSuccessfulBodiesReachTheSink) {
    LoopbackHttpServer server;
    server.route("/ok", {200, "body"});
    server.route("/empty", {200, ""});
    // The page arrives with a 500, so the sink must stay empty. The same holds for "/missing",
    // which is not registered here and gets the server's 404.
    server.route("/error", {500, "<html>error page</html>"});
    // The body is cut after 10 of its 1000 bytes. The status was already received as 200, so only
    // the outcome tells the caller that the body is not whole.
    server.route("/short", {200, std::string(1000, 'x'), 10});
    // Without a Content-Length the end of the connection marks the end of the body, and that
    // counts as complete.
    server.route("/unsized", {200, "until close", -1, false});
    const struct {
        const char* path;
        platform::HttpOutcome outcome;
        long status;
        const char* body;  // what the sink saw; null: anything, as long as it is not taken
    } cases[] = {
        {"/ok", platform::HttpOutcome::Ok, 200, "body"},
        {"/empty", platform::HttpOutcome::Ok, 200, ""},
        {"/unsized", platform::HttpOutcome::Ok, 200, "until close"},
        {"/error", platform::HttpOutcome::BadStatus, 500, ""},
        {"/missing", platform::HttpOutcome::BadStatus, 404, ""},
        {"/short", platform::HttpOutcome::Failed, 200, nullptr},
    };
    for (const auto& c : cases) {
        Fetch f = fetch(server.baseUrl() + (c.path + 1));
        EXPECT_EQ(f.result.outcome, c.outcome) << c.path << ": " << f.result.error;
        EXPECT_EQ(f.result.status, c.status) << c.path;
        if (c.body) {
            EXPECT_EQ(f.body, c.body) << c.path;
        }
    }
}

TEST(Http, NoFallBackFromHttpsAndNoOtherProtocols) {
    LoopbackHttpServer server;
    server.route("/ok", {200, "body"});
    // The server speaks plain HTTP on this port, so the TLS handshake cannot succeed. A result of
    // Ok would mean that the client had tried again without encryption.
    std::string https = "https://127.0.0.1:" + std::to_string(server.port()) + "/ok";
    Fetch f = fetch(https);
    EXPECT_EQ(f.result.outcome, platform::HttpOutcome::Failed) << f.result.error;
    EXPECT_TRUE(f.body.empty());
    // Only "not Ok" is required, as the kind of refusal does not matter; the empty body shows that
    // no local file was read.
    f = fetch("file:///etc/hostname");
    EXPECT_NE(f.result.outcome, platform::HttpOutcome::Ok);
    EXPECT_TRUE(f.body.empty());
}

TEST(Http, RefusedConnection) {
    int port;
    {
        // The inner scope ends the server before the request, which leaves a port number that was
        // valid a moment ago but has no listener.
        LoopbackHttpServer closed;
        port = closed.port();
    }
    Fetch f = fetch("http://127.0.0.1:" + std::to_string(port) + "/x");
    EXPECT_EQ(f.result.outcome, platform::HttpOutcome::CannotConnect) << f.result.error;
}

// The redirect carries a page of its own, so the empty bodies expected below also show that this
// page is not handed to the sink.
LoopbackHttpServer::Route redirectTo(const std::string& location) {
    LoopbackHttpServer::Route r{302, "<html>moved</html>"};
    r.location = location;
    return r;
}

// Redirects stay with the scheme, host and port asked for; anywhere else is no connection.
TEST(Http, RedirectsAreFollowedOnlyWithinTheServer) {
    // Both servers run on the same machine and differ only in their port, which is enough to make
    // the second one foreign.
    LoopbackHttpServer server, other;
    const std::string port = std::to_string(server.port());
    server.route("/ok", {200, "body"});
    other.route("/ok", {200, "someone else's body"});
    server.route("/here", redirectTo("/ok"));
    server.route("/same", redirectTo("http://127.0.0.1:" + port + "/ok"));
    // Two hops in a row, "/twice" to "/same" to "/ok", each checked against the server first
    // asked.
    server.route("/twice", redirectTo("/same"));
    server.route("/port", redirectTo(other.baseUrl() + "ok"));
    server.route("/name", redirectTo("http://localhost:" + port + "/ok"));
    server.route("/https", redirectTo("https://127.0.0.1:" + port + "/ok"));
    server.route("/file", redirectTo("file:///etc/hostname"));
    // The route points at itself, so the request ends only because the client bounds how many
    // redirects it follows.
    server.route("/loop", redirectTo("/loop"));
    // A 302 without a location leaves nothing to follow, so it is judged by its status like an
    // error page.
    server.route("/nowhere", {302, "moved"});
    const struct {
        const char* path;
        platform::HttpOutcome outcome;
        const char* body;
    } cases[] = {
        {"/here", platform::HttpOutcome::Ok, "body"},
        {"/same", platform::HttpOutcome::Ok, "body"},
        {"/twice", platform::HttpOutcome::Ok, "body"},
        {"/port", platform::HttpOutcome::CannotConnect, ""},
        {"/name", platform::HttpOutcome::CannotConnect, ""},
        {"/https", platform::HttpOutcome::CannotConnect, ""},
        {"/file", platform::HttpOutcome::CannotConnect, ""},
        {"/loop", platform::HttpOutcome::Failed, ""},
        {"/nowhere", platform::HttpOutcome::BadStatus, ""},
    };
    for (const auto& c : cases) {
        Fetch f = fetch(server.baseUrl() + (c.path + 1));
        EXPECT_EQ(f.result.outcome, c.outcome) << c.path << ": " << f.result.error;
        EXPECT_EQ(f.body, c.body) << c.path;
    }
    // An empty body alone could also come from a reply that was fetched and then dropped; the
    // empty request list shows that the other server was never asked.
    EXPECT_TRUE(other.requests().empty());
}

// A body never runs past its Content-Length nor past the client's own limit.
TEST(Http, BodiesStopAtTheirLimit) {
    constexpr uint64_t kLimit = 100000;
    LoopbackHttpServer server;
    const std::string block(4096, 'z');
    LoopbackHttpServer::Route endless{200, block, -1, false};
    endless.endless = true;
    // Announces 2 to the power of 40 bytes, far above kLimit, so the client can refuse it from the
    // header alone.
    LoopbackHttpServer::Route hugeLength{200, block};
    hugeLength.endless = true;
    hugeLength.announcedLength = 1LL << 40;
    // The server keeps sending 4096-byte blocks but announces 5000, so the sink gets one whole
    // block and 904 bytes of the next, and the request is Ok.
    LoopbackHttpServer::Route shortLength{200, block};
    shortLength.endless = true;
    shortLength.announcedLength = 5000;
    server.route("/endless", endless);
    server.route("/huge", hugeLength);
    server.route("/short", shortLength);
    server.route("/limit", {200, std::string(kLimit, 'y')});
    // One byte over the limit and with no announced length, so the excess shows only by counting
    // the bytes as they arrive. "/limit" has exactly kLimit bytes and must pass.
    server.route("/over", {200, std::string(kLimit + 1, 'y'), -1, false});
    const struct {
        const char* path;
        platform::HttpOutcome outcome;
        uint64_t bodyBytes;  // what the sink took
    } cases[] = {
        {"/endless", platform::HttpOutcome::Failed, 0},
        {"/huge", platform::HttpOutcome::Failed, 0},
        {"/short", platform::HttpOutcome::Ok, 5000},
        {"/limit", platform::HttpOutcome::Ok, kLimit},
        {"/over", platform::HttpOutcome::Failed, 0},
    };
    for (const auto& c : cases) {
        Fetch f = fetch(server.baseUrl() + (c.path + 1), kLimit);
        EXPECT_EQ(f.result.outcome, c.outcome) << c.path << ": " << f.result.error;
        // Every failure in this table has to come from the limit, not from a broken connection,
        // and tooLong tells the two apart.
        EXPECT_EQ(f.result.tooLong, c.outcome == platform::HttpOutcome::Failed) << c.path;
        EXPECT_LE(f.body.size(), kLimit) << c.path;
        // The size is compared only on success, since a failed transfer may already have handed
        // over up to kLimit bytes.
        if (c.outcome == platform::HttpOutcome::Ok) {
            EXPECT_EQ(f.body.size(), c.bodyBytes) << c.path;
        }
    }
    EXPECT_EQ(fetch(server.baseUrl() + "huge", kLimit).body.size(), 0u) << "refused before any byte";
}

// A request that waits on a silent server still asks the caller whether to go on, and ends
// when told; a server that only trickles bytes, far below the line it is given, is given up.
TEST(Http, SlowTransfersAreStoppedOrGivenUp) {
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    LoopbackHttpServer server;
    LoopbackHttpServer::Route held{200, std::string(1000, 'h')};
    held.holdAfter = 10;
    LoopbackHttpServer::Route trickle{200, std::string(100, 't')};
    // 100 bytes at 20 ms each take about two seconds, longer than the one-second stall time, so
    // the low-speed rule has time to act.
    trickle.trickleMs = 20;  // 50 bytes a second
    server.route("/held", held);
    server.route("/trickle", trickle);
    const struct {
        const char* what;
        const char* path;
        long lowSpeedBytes;
        int askedWhileHeld;  // keepGoing says no once asked this often while the server holds
        platform::HttpOutcome outcome;
    } cases[] = {
        {"stopped while the server holds", "/held", 1000, 5, platform::HttpOutcome::Stopped},
        {"a trickle below the line", "/trickle", 1000, -1, platform::HttpOutcome::Failed},
        {"a trickle above the line", "/trickle", 10, -1, platform::HttpOutcome::Ok},
    };
    for (const auto& c : cases) {
        platform::HttpOptions options;
        options.connectTimeoutSeconds = 5;
        options.stallSeconds = 1;
        options.lowSpeedBytes = c.lowSpeedBytes;
        int asked = 0;
        // Counts only the calls made while the server holds. With askedWhileHeld at 5 the first
        // four such calls return true and the fifth returns false; -1 lets the transfer run on.
        options.keepGoing = [&] {
            if (server.holding()) ++asked;
            return c.askedWhileHeld < 0 || asked < c.askedWhileHeld;
        };
        platform::HttpClient client(options);
        std::string body;
        platform::HttpResult result = client.get(server.baseUrl() + (c.path + 1), [&](const char* data, size_t size) {
            body.append(data, size);
            return true;
        });
        EXPECT_EQ(result.outcome, c.outcome) << c.what << ": " << result.error;
        if (c.outcome == platform::HttpOutcome::Ok) {
            EXPECT_EQ(body, std::string(100, 't')) << c.what;
        }
    }
    // The stopped request let its connection go.
    for (int i = 0; i < 200 && !server.heldClientLeft(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The wait above allows 200 pauses of 50 ms, ten seconds in all, because the server notices
    // the closed connection on its own time.
    EXPECT_TRUE(server.heldClientLeft());
}

TEST(Http, HostNames) {
    EXPECT_EQ(platform::urlHost("http://patch.example.com/dir/"), "patch.example.com");
    EXPECT_EQ(platform::urlHost("https://127.0.0.1:8080"), "127.0.0.1");
    // The brackets belong to the URL syntax and not to the address, so they are dropped along with
    // the port.
    EXPECT_EQ(platform::urlHost("http://[::1]:80/"), "::1");
    EXPECT_EQ(platform::urlHost("not a url"), "");
    std::string address;
    EXPECT_TRUE(platform::resolveHostName("127.0.0.1", address));
    EXPECT_EQ(address, "127.0.0.1");
    // The ".invalid" top-level domain is reserved and never resolves, so this fails with or
    // without a network.
    EXPECT_FALSE(platform::resolveHostName("qorv-patch.invalid", address));
    EXPECT_FALSE(platform::resolveHostName("", address));
}

}  // namespace
