#pragma once

// An Http whose every answer is the same canned body, given at once: lets a
// fuzz target drive the code that reads platform or agent answers without a
// socket, on a virtual-time loop.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "async/manual_loop.h"
#include "async/spawn.h"
#include "sys/http.h"

namespace velbrin::fuzz {

class CannedHttp : public sys::Http {
public:
    CannedHttp(int status, std::string body) : status_(status), body_(std::move(body)) {}
    async::Task<sys::HttpResult> send(sys::HttpRequest) override {
        sys::HttpResult r;
        r.response.status = status_;
        r.response.body = body_;
        co_return r;
    }
    async::Task<sys::HttpResult> download(sys::HttpRequest, std::filesystem::path) override {
        co_return sys::HttpResult{.failure = sys::HttpFailure::FileError};
    }

private:
    int status_;
    std::string body_;
};

inline async::Task<void> finish(async::Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

// Runs the task on a fresh virtual-time loop until it ends; whether it did.
inline bool runTask(async::Task<void> task) {
    async::ManualLoop loop;
    async::setCurrent(&loop);
    auto done = std::make_shared<bool>(false);
    async::spawn(finish(std::move(task), done));
    loop.runUntil([&] { return *done; }, std::chrono::hours(1));
    async::setCurrent(nullptr);
    return *done;
}

template <class T>
async::Task<void> keep(async::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    out->emplace(co_await std::move(task));
}

// Runs the task on a fresh virtual-time loop until it ends.
template <class T>
std::optional<T> runTask(async::Task<T> task) {
    async::ManualLoop loop;
    async::setCurrent(&loop);
    auto out = std::make_shared<std::optional<T>>();
    async::spawn(keep(std::move(task), out));
    loop.runUntil([&] { return out->has_value(); }, std::chrono::hours(1));
    async::setCurrent(nullptr);
    return std::move(*out);
}

}  // namespace velbrin::fuzz
