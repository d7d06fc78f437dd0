#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "async/task.h"

namespace velbrin::sys {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;
    double timeoutSeconds = 60;  // for the whole exchange
    // When set, the request ends only when no byte arrives for this long, and
    // `timeoutSeconds` does not apply: for downloads that may take hours.
    std::optional<double> stallSeconds;
    bool ignoreCache = false;  // never answer from cached data
};

enum class HttpFailure {
    NoAnswer,   // refused, reset, unreachable, closed mid-answer
    TimedOut,   // no complete answer within the time-out, or a stall
    Cancelled,  // aborted by us
    NotHttp,    // the peer answered, but not with HTTP
    TooLarge,   // the answer exceeded the size cap
    BadUrl,     // the URL is not a usable http(s) URL
    FileError,  // a download could not be written
};

const char* toString(HttpFailure f);

struct HttpResponse {
    int status = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Either an HTTP answer (any status) or the reason there was none.
struct HttpResult {
    std::optional<HttpFailure> failure;
    HttpResponse response;

    [[nodiscard]] bool ok() const { return !failure; }
    [[nodiscard]] int status() const { return response.status; }
    [[nodiscard]] const std::string& body() const { return response.body; }
};

inline constexpr std::int64_t kMaxBodyBytes = 16ll << 20;     // 16 MiB
inline constexpr std::int64_t kMaxDownloadBytes = 1ll << 30;  // 1 GiB

class Http {
public:
    virtual ~Http() = default;
    // Sends the request; the task ends with the answer or a failure, never throws.
    // Cancelling the awaiting task aborts the request.
    virtual async::Task<HttpResult> send(HttpRequest request) = 0;
    // Streams the answer body of a 2xx answer into `destination` (created or
    // replaced); the result's body is left empty. Other statuses write nothing.
    virtual async::Task<HttpResult> download(HttpRequest request, std::filesystem::path destination) = 0;
};

}  // namespace velbrin::sys
