/*
 * Fetches http and https addresses with libcurl and hands the body to a caller's sink, and answers
 * small questions about host names. A get runs one getOnce per hop: getOnce sets up the easy
 * handle, perform drives it through the multi handle, and onWrite passes the blocks on while
 * noting in a Transfer why it refused one. getOnce then turns curl's code, those notes and the
 * status into an HttpResult, or gives a redirect target back to get. The handles and the header
 * list live as long as the client and are shared by its requests, so requests on one client must
 * not overlap.
 */
#include "platform/http/Http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <mutex>

namespace platform {
namespace {

// Redirects followed, not requests made: five may be followed, so up to six requests go out, and a
// redirect in the sixth answer is the failure.
constexpr int kMaxRedirects = 5;

// Lives on the stack of getOnce for one request. The flags are needed because curl reports the
// same write error whatever made onWrite refuse a block.
struct Transfer {
    CURL* curl;
    const HttpBodySink* sink;
    uint64_t maxBytes;
    uint64_t bytes = 0;
    bool badStatus = false;
    bool sinkRefused = false;
    bool tooLong = false;
};

bool isSuccess(long status) { return status >= 200 && status <= 299; }
bool isRedirect(long status) { return status >= 300 && status <= 399; }

// Scheme, host and port of an address (the port filled in from the scheme); empty when it
// cannot be parsed.
std::string originOf(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return {};
    std::string origin;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    // A failed step skips the rest, leaving the later pointers null, which curl_free accepts.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        origin = std::string(scheme) + "://" + host + ":" + port;
        for (char& c : origin)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(u);
    return origin;
}

// Called by curl from within perform. Returning n accepts the block; CURL_WRITEFUNC_ERROR breaks
// the transfer off.
size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    if (isRedirect(status)) return n;  // the page of a redirect is not the body asked for
    // Never hand an error page to the sink.
    if (!isSuccess(status)) {
        t->badStatus = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (n == 0) return 0;
    // Written as a subtraction so that the sum cannot overflow; testing n first keeps the
    // subtraction from wrapping. With a limit of 1000 and 900 bytes taken, a block of 100 passes
    // (900 > 900 is false) and one of 101 is refused whole (900 > 899).
    if (t->maxBytes > 0 && (n > t->maxBytes || t->bytes > t->maxBytes - n)) {
        t->tooLong = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (!(*t->sink)(data, n)) {
        t->sinkRefused = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // Counted after the sink took the block, so a refused one is not part of the total.
    t->bytes += n;
    return n;
}

std::string statusText(long status) { return "the server answered " + std::to_string(status); }

}  // namespace

bool httpInit() {
    static std::once_flag once;
    static bool ok = false;
    // Concurrent first callers wait here for the one attempt; a failure is kept and not tried
    // again.
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

std::string urlHost(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return {};
    std::string host;
    char* part = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
        host = part;
        curl_free(part);
    }
    curl_url_cleanup(u);
    // curl keeps the brackets of an IPv6 host: [::1] becomes ::1 here.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host;
}

bool resolveHostName(const std::string& host, std::string& address) {
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    if (list->ai_family == AF_INET)
        raw = &reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr;
    else if (list->ai_family == AF_INET6)
        raw = &reinterpret_cast<sockaddr_in6*>(list->ai_addr)->sin6_addr;
    // raw points into the list, so the text must be made before the list is freed. address is left
    // untouched on failure.
    bool ok = raw && ::inet_ntop(list->ai_family, raw, text, sizeof text) != nullptr;
    ::freeaddrinfo(list);
    if (ok) address = text;
    return ok;
}

HttpClient::HttpClient(HttpOptions options) : options_(std::move(options)) {
    if (!httpInit()) return;
    CURL* curl = curl_easy_init();
    if (!curl) return;
    CURLM* multi = curl_multi_init();
    if (!multi) {
        curl_easy_cleanup(curl);
        return;
    }
    // Both handles are set together or not at all, so valid() needs to look at only one.
    handle_ = curl;
    multi_ = multi;
    curl_slist* list = nullptr;
    for (const auto& h : options_.headers) list = curl_slist_append(list, h.c_str());
    // curl keeps a pointer to the list rather than a copy, so it must outlive the requests.
    headerList_ = list;
}

HttpClient::~HttpClient() {
    if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

HttpResult HttpClient::get(const std::string& url, const HttpBodySink& sink) {
    const std::string origin = originOf(url);
    std::string next = url;
    for (int redirects = 0;; ++redirects) {
        std::string location;
        HttpResult result = getOnce(next, sink, location);
        if (location.empty()) return result;
        // Compared with the address first asked for, not with the previous hop. A move from http
        // to https on the same host is also refused, as scheme and port differ. The empty test
        // stops two addresses that cannot be parsed from counting as equal.
        if (originOf(location) != origin || origin.empty()) {
            result.outcome = HttpOutcome::CannotConnect;
            result.error = "the server sends the request to another server (" + location + "), which is not asked";
            return result;
        }
        if (redirects == kMaxRedirects) {
            result.outcome = HttpOutcome::Failed;
            result.error = "more than " + std::to_string(kMaxRedirects) + " redirects";
            return result;
        }
        next = location;
    }
}

int HttpClient::perform(bool& stopped) {
    CURL* curl = static_cast<CURL*>(handle_);
    CURLM* multi = static_cast<CURLM*>(multi_);
    stopped = false;
    // Driven step by step, so that the caller is asked between the waits for the server.
    if (curl_multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode rc = CURLE_OK;
    for (int running = 1;;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (!running) {
            int left = 0;
            // curl_multi_perform reports only trouble with the multi handle; the result of the
            // transfer itself comes as a message.
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) rc = msg->data.result;
            break;
        }
        // Asked only while the transfer still runs, so one that has just finished is not reported
        // as stopped.
        if (options_.keepGoing && !options_.keepGoing()) {
            stopped = true;
            break;
        }
        // Returns early when the connection has something to do; with a silent server it wakes
        // after kKeepGoingMs, about 20 times a second.
        curl_multi_poll(multi, nullptr, 0, kKeepGoingMs, nullptr);
    }
    // Reached from each way out of the loop: the handle must be off the multi handle before the
    // next request can add it again.
    curl_multi_remove_handle(multi, curl);
    return rc;
}

HttpResult HttpClient::getOnce(const std::string& url, const HttpBodySink& sink, std::string& location) {
    HttpResult result;
    CURL* curl = static_cast<CURL*>(handle_);
    if (!curl) {
        result.error = "the HTTP library could not start";
        return result;
    }
    location.clear();
    Transfer t{curl, &sink, options_.maxBodyBytes};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Options stay on the handle between requests, so those that can change are set anew each
    // time.
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // followed by get, where it is allowed
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
    // A limit of 0 would switch curl's stall check off, hence at least 1. With the defaults,
    // staying below 1000 bytes a second for 60 seconds ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, options_.lowSpeedBytes > 0 ? options_.lowSpeedBytes : 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options_.stallSeconds);
    // An announced length past the limit is refused before any byte of the body.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION,
                     options_.http10 ? static_cast<long>(CURL_HTTP_VERSION_1_0) : static_cast<long>(CURL_HTTP_VERSION_NONE));
    if (!options_.userAgent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, options_.userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(headerList_));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

    bool stopped = false;
    CURLcode rc = static_cast<CURLcode>(perform(stopped));
    // The buffer is local while the handle lives on, so curl must let go of it before this
    // returns.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    // Tested first: a stopped transfer leaves rc at CURLE_OK and would otherwise be judged by its
    // status and length.
    if (stopped) {
        result.outcome = HttpOutcome::Stopped;
        result.bytes = t.bytes;
        result.error = "stopped";
        return result;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    result.bytes = t.bytes;
    std::string reason = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);

    // The order of the cases matters: the notes of onWrite come before the general rc test, which
    // would report them as a mere write error.
    if (rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY || rc == CURLE_COULDNT_CONNECT) {
        result.outcome = HttpOutcome::CannotConnect;
        result.error = reason;
    } else if (rc == CURLE_OK && isRedirect(result.status)) {
        char* target = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target) {
            // The outcome keeps its default here; get either follows the target and drops this
            // result, or fills in the reason for not following.
            location = target;
        } else {
            result.outcome = HttpOutcome::BadStatus;
            result.error = statusText(result.status) + " without a place to go";
        }
    } else if (t.badStatus || rc == CURLE_HTTP_RETURNED_ERROR || (rc == CURLE_OK && !isSuccess(result.status))) {
        // Reached when onWrite met the status, when curl ended the request itself for 400 and
        // above, or when an answer without a body was not 2xx.
        result.outcome = HttpOutcome::BadStatus;
        result.error = statusText(result.status);
    } else if (t.tooLong || rc == CURLE_FILESIZE_EXCEEDED) {
        result.outcome = HttpOutcome::Failed;
        result.tooLong = true;
        result.error = "the body is longer than " + std::to_string(options_.maxBodyBytes) + " bytes";
    } else if (t.sinkRefused) {
        result.outcome = HttpOutcome::Failed;
        result.error = "the body could not be stored";
    } else if (rc != CURLE_OK) {
        result.outcome = HttpOutcome::Failed;
        result.error = reason;
    } else {
        // A body shorter or longer than announced is never taken as whole.
        curl_off_t announced = -1;
        // Stays -1 when no length was announced, which skips the check. With 1000 announced and
        // 980 received, the request fails although curl reported no error.
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced >= 0 && static_cast<uint64_t>(announced) != t.bytes) {
            result.outcome = HttpOutcome::Failed;
            result.error = "the body has " + std::to_string(t.bytes) + " of " + std::to_string(announced) + " bytes";
        } else {
            result.outcome = HttpOutcome::Ok;
        }
    }
    return result;
}

}  // namespace platform
