#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace velbrin::owner {

// Why a call to the platform server gave no result. Callers act only on
// `unauthorized` and on `server` with 409; everything else is "try later".
struct BackendFailure {
    enum class Kind {
        server,        // an HTTP status outside 2xx other than 401 (0: the answer was not HTTP)
        unauthorized,  // 401: the secret is not (or no longer) accepted
        network,       // no complete answer: no connection, time-out, cancelled, unusable base URL
        encoding,      // the request body could not be written
        decoding,      // a 2xx answer that is not the expected record
    };

    Kind kind = Kind::network;
    int code = 0;        // the HTTP status, for `server`
    std::string detail;  // for logs and tests; never shown to users

    static BackendFailure server(int status) { return {Kind::server, status, {}}; }
    static BackendFailure unauthorized() { return {Kind::unauthorized, 401, {}}; }
    static BackendFailure network(std::string why = {}) { return {Kind::network, 0, std::move(why)}; }
    static BackendFailure encoding(std::string why) { return {Kind::encoding, 0, std::move(why)}; }
    static BackendFailure decoding(std::string why) { return {Kind::decoding, 0, std::move(why)}; }

    [[nodiscard]] bool isServer(int status) const { return kind == Kind::server && code == status; }
    [[nodiscard]] bool isUnauthorized() const { return kind == Kind::unauthorized; }
};

// A value or the failure that took its place.
template <class T>
class [[nodiscard]] BackendResult {
public:
    BackendResult(T value) : v_(std::move(value)) {}                   // NOLINT(google-explicit-constructor)
    BackendResult(BackendFailure failure) : v_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const T& value() const& { return std::get<0>(v_); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(v_)); }
    [[nodiscard]] const BackendFailure& failure() const { return std::get<1>(v_); }

private:
    std::variant<T, BackendFailure> v_;
};

// The outcome of a call whose answer carries nothing the caller uses.
template <>
class [[nodiscard]] BackendResult<void> {
public:
    BackendResult() = default;
    BackendResult(BackendFailure failure) : failure_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const BackendFailure& failure() const { return *failure_; }

private:
    std::optional<BackendFailure> failure_;
};

}  // namespace velbrin::owner
