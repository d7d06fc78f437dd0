#pragma once

#include <memory>
#include <string>

#include "sys/http.h"

class QNetworkAccessManager;

namespace velbrin::sys {

// Whether a redirect from `from` to `to` may be followed: only to an http(s)
// URL with a host, never from https to http, and for a call that carries a
// credential only within the same origin (scheme, host and port), so that the
// credential never reaches another party.
bool redirectAllowed(const std::string& from, const std::string& to, bool authorised);

// HTTP over Qt Network. Lives on the main thread.
class QtHttp : public Http {
public:
    QtHttp();
    ~QtHttp() override;

    async::Task<HttpResult> send(HttpRequest request) override;
    async::Task<HttpResult> download(HttpRequest request, std::filesystem::path destination) override;

    // Caps for tests.
    void setBodyCap(std::int64_t bytes) { bodyCap_ = bytes; }
    void setDownloadCap(std::int64_t bytes) { downloadCap_ = bytes; }

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::int64_t bodyCap_ = kMaxBodyBytes;
    std::int64_t downloadCap_ = kMaxDownloadBytes;
};

}  // namespace velbrin::sys
