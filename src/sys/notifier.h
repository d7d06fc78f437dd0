#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velbrin::sys {

// A desktop notification request. Without `afterSeconds` it is delivered at
// once; with it, once that much wall-clock time has passed (the moment is
// kept even across a machine sleep).
struct NotificationRequest {
    std::string identifier;
    std::string title;
    std::string body;
    bool sound = true;
    std::optional<double> afterSeconds;
};

// The system's notification centre. Calls never fail towards the program: a
// missing or refusing notification service drops the requests silently.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void requestAuthorization() = 0;
    virtual void add(const NotificationRequest& request) = 0;
    // Withdraws requests that have not been delivered yet.
    virtual void removePending(const std::vector<std::string>& identifiers) = 0;
};

// Keeps nothing and shows nothing.
class NullNotifier : public Notifier {
public:
    void requestAuthorization() override {}
    void add(const NotificationRequest&) override {}
    void removePending(const std::vector<std::string>&) override {}
};

}  // namespace velbrin::sys
