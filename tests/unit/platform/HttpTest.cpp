#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/http/Http.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

struct Fetch {
    platform::HttpResult result;
    std::string body;
    int blocks = 0;
};

Fetch fetch(const std::string& url) {
    ::setenv("no_proxy", "127.0.0.1", 1);
    platform::HttpOptions options;
    options.connectTimeoutSeconds = 5;
    options.stallSeconds = 5;
    platform::HttpClient client(options);
    Fetch f;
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
    server.route("/error", {500, "<html>error page</html>"});
    server.route("/short", {200, std::string(1000, 'x'), 10});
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
    std::string https = "https://127.0.0.1:" + std::to_string(server.port()) + "/ok";
    Fetch f = fetch(https);
    EXPECT_EQ(f.result.outcome, platform::HttpOutcome::Failed) << f.result.error;
    EXPECT_TRUE(f.body.empty());
    f = fetch("file:///etc/hostname");
    EXPECT_NE(f.result.outcome, platform::HttpOutcome::Ok);
    EXPECT_TRUE(f.body.empty());
}

TEST(Http, RefusedConnection) {
    int port;
    {
        LoopbackHttpServer closed;
        port = closed.port();
    }
    Fetch f = fetch("http://127.0.0.1:" + std::to_string(port) + "/x");
    EXPECT_EQ(f.result.outcome, platform::HttpOutcome::CannotConnect) << f.result.error;
}

TEST(Http, HostNames) {
    EXPECT_EQ(platform::urlHost("http://patch.example.com/dir/"), "patch.example.com");
    EXPECT_EQ(platform::urlHost("https://127.0.0.1:8080"), "127.0.0.1");
    EXPECT_EQ(platform::urlHost("http://[::1]:80/"), "::1");
    EXPECT_EQ(platform::urlHost("not a url"), "");
    std::string address;
    EXPECT_TRUE(platform::resolveHostName("127.0.0.1", address));
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_FALSE(platform::resolveHostName("qorv-patch.invalid", address));
    EXPECT_FALSE(platform::resolveHostName("", address));
}

}  // namespace
