#pragma once

#include <stdlib.h>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sys/env.h"
#include "sys/qt_http.h"

namespace velbrin::testing {

// Tool runs answered from recorded output, keyed by path and arguments.
// Unknown commands give none (as a missing tool would). Thread-safe: probes
// run on worker threads.
class FakeTools : public sys::ProcessRunner {
public:
    void answer(const std::string& path, const std::vector<std::string>& args, std::optional<std::string> output) {
        std::lock_guard lock(mutex_);
        answers_[{path, args}] = std::move(output);
    }
    std::optional<std::string> run(const std::string& path, const std::vector<std::string>& args) override {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [&] { return held_ != path; });
        calls_.emplace_back(path, args);
        auto it = answers_.find({path, args});
        return it == answers_.end() ? std::nullopt : it->second;
    }
    // While held, runs of that tool wait (on their worker thread) until
    // release(): for looking at the program while a tool is still running.
    void hold(const std::string& path) {
        std::lock_guard lock(mutex_);
        held_ = path;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_.clear();
        }
        released_.notify_all();
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::string held_;
    std::map<std::pair<std::string, std::vector<std::string>>, std::optional<std::string>> answers_;
    std::vector<std::pair<std::string, std::vector<std::string>>> calls_;
};

// Records what the program asked the desktop to open.
class RecordingWorkspace : public sys::Workspace {
public:
    std::vector<std::string> urls, files, apps, panes;
    std::vector<std::string> running;  // identifiers that count as running
    bool filesOpen = true;             // what opening a file answers
    bool openUrl(const std::string& url) override {
        if (!sys::isWebUrl(url)) return false;
        urls.push_back(url);
        return true;
    }
    bool openFile(const std::filesystem::path& p) override {
        files.push_back(p.string());
        return filesOpen;
    }
    bool openApplication(const std::filesystem::path& p) override {
        apps.push_back(p.string());
        return true;
    }
    bool openSettingsPane(const std::string& pane) override {
        panes.push_back(pane);
        return true;
    }
    bool isApplicationRunning(const std::string& id) override {
        for (const auto& r : running)
            if (r == id) return true;
        return false;
    }
};

class RecordingPasteboard : public sys::Pasteboard {
public:
    std::vector<std::string> texts;
    void setText(const std::string& t) override { texts.push_back(t); }
};

class RecordingNotifier : public sys::Notifier {
public:
    int authorizations = 0;
    std::vector<sys::NotificationRequest> added;
    std::vector<std::vector<std::string>> removed;
    void requestAuthorization() override { ++authorizations; }
    void add(const sys::NotificationRequest& r) override { added.push_back(r); }
    void removePending(const std::vector<std::string>& ids) override { removed.push_back(ids); }
};

// An Env over a private sandbox folder (data, temp, home), in-memory defaults,
// real HTTP, and recording fakes for tools, workspace, pasteboard, notifier.
// Nothing reaches the user's real home, the real agent port or the network.
class TestEnv {
public:
    TestEnv() : root_(makeRoot()) {
        env.config = Config{};
        env.config.webOrigin = "https://velbrin.example";
        env.config.agentBase = "http://127.0.0.1:9";  // tests point it at their own server
        env.config.version = "1.0.0";
        env.config.installerIdentity = "Developer ID Installer: Velbrin Ltd (AB12CD34EF)";
        env.config.hostRoot = root_ / "host";
        env.files = sys::Files(root_ / "data", root_ / "tmp", root_ / "home");
        std::filesystem::create_directories(root_ / "data");
        std::filesystem::create_directories(root_ / "tmp");
        std::filesystem::create_directories(root_ / "home");
        env.http = &http;
        env.defaults = &defaults;
        env.tools = &tools;
        env.notifier = &notifier;
        env.workspace = &workspace;
        env.pasteboard = &pasteboard;
    }
    ~TestEnv() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

    sys::QtHttp http;
    sys::Defaults defaults;  // in memory
    FakeTools tools;
    RecordingNotifier notifier;
    RecordingWorkspace workspace;
    RecordingPasteboard pasteboard;
    Env env;

private:
    static std::filesystem::path makeRoot() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velbrin-test-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        return tmpl;
    }
    std::filesystem::path root_;
};

}  // namespace velbrin::testing
