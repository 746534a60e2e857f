#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Starts the HTTP library once per process; false when it cannot start.
bool httpInit();

// The host part of an http or https address, without IPv6 brackets; empty when the
// address cannot be parsed.
std::string urlHost(const std::string& url);

// True when the name resolves; the first address as text goes to address.
bool resolveHostName(const std::string& host, std::string& address);

struct HttpOptions {
    std::string userAgent;
    std::vector<std::string> headers;  // extra request header lines, sent as given
    bool http10 = false;               // speak HTTP/1.0
    long connectTimeoutSeconds = 30;
    // A transfer that keeps below lowSpeedBytes a second for stallSeconds makes no real
    // progress and is given up: a trickle of bytes does not keep it alive.
    long stallSeconds = 60;
    long lowSpeedBytes = 1000;
    uint64_t maxBodyBytes = 0;         // a body longer than this fails; 0: no limit of our own
    // Asked again and again while a request runs (at least every kKeepGoingMs, whether bytes
    // come or not); false stops the request at once.
    std::function<bool()> keepGoing;
};

inline constexpr int kKeepGoingMs = 50;

enum class HttpOutcome {
    Ok,             // a 2xx response whose body arrived whole
    CannotConnect,  // name not resolved, connection refused, or sent to another server
    BadStatus,      // the server answered with something other than 2xx
    Failed,         // the transfer broke off, timed out, was cut short or refused by the sink
    Stopped,        // keepGoing said no
};

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::Failed;
    long status = 0;
    uint64_t bytes = 0;    // body bytes handed to the sink
    bool tooLong = false;  // Failed because the body passed maxBodyBytes, announced or sent
    std::string error;     // why, for anything but Ok
};

// Receives the body block by block, only of a 2xx response. Returning false aborts.
using HttpBodySink = std::function<bool(const char* data, size_t size)>;

// GET requests over one connection where the server allows. https certificates and host
// names are verified; only http and https are spoken. A redirect is followed only to the
// scheme, host and port of the address asked for: anywhere else counts as no connection.
// A body is never longer than its Content-Length, nor than maxBodyBytes.
class HttpClient {
public:
    explicit HttpClient(HttpOptions options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    bool valid() const { return handle_ != nullptr; }
    // The limit of the requests made from now on, as maxBodyBytes of the options.
    void setMaxBodyBytes(uint64_t bytes) { options_.maxBodyBytes = bytes; }
    HttpResult get(const std::string& url, const HttpBodySink& sink);

private:
    // Runs the transfer set up on the handle; stopped tells that keepGoing ended it.
    int perform(bool& stopped);  // the library's result code
    // One request; location gets where a redirect points (empty for any other answer).
    HttpResult getOnce(const std::string& url, const HttpBodySink& sink, std::string& location);

    HttpOptions options_;
    void* handle_ = nullptr;
    void* multi_ = nullptr;
    void* headerList_ = nullptr;
};

}  // namespace platform
