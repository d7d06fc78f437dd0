#include "update/updater.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <utility>

#include "async/background.h"
#include "async/sleep.h"
#include "sys/crypto.h"
#include "sys/files.h"
#include "sys/workspace.h"
#include "update/version.h"

namespace velbrin::update {

namespace {

constexpr const char* kCheckFailed = "检查失败，请稍后再试";
constexpr const char* kNoPackage = "没有找到安装包，请到官网下载";
constexpr const char* kIncomplete = "下载的文件不完整，请再试一次";
constexpr const char* kBadSignature = "新版本的签名不对，已停止更新";
constexpr const char* kGeneric = "更新失败，请稍后再试";

constexpr double kCheckTimeout = 15;
constexpr double kLatestShownSeconds = 4;
// A package of a few hundred megabytes on a slow line may take hours: the
// download ends only when no byte arrives for a minute (its size is capped).
constexpr double kDownloadStallSeconds = 60;

// Puts `latest` back to `idle` when the pause ends, also when the pause is
// cut short by cancellation (the frame, and with it this guard, is destroyed).
class LatestReset {
public:
    explicit LatestReset(UpdateSink& state) : state_(state) {}
    LatestReset(const LatestReset&) = delete;
    LatestReset& operator=(const LatestReset&) = delete;
    ~LatestReset() {
        if (state_.update().is(UpdateState::Case::latest)) state_.setUpdate(UpdateState::idle());
    }

private:
    UpdateSink& state_;
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::filesystem::path downloadPath(const std::filesystem::path& folder) {
    std::array<std::byte, 8> bytes{};
    static unsigned fallback = 0;
    std::string tag = sys::secureRandom(bytes) ? sys::toHex(bytes) : "n" + std::to_string(++fallback);
    return folder / ("Velbrin-update-" + tag + ".download");
}

bool isExecutableFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    auto perms = sys::Files::permissions(path);
    using std::filesystem::perms;
    return perms && (*perms & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

}  // namespace

Updater& Updater::shared() {
    // Never destroyed: a check may still be pending while the process ends.
    static auto* updater = new Updater(Env::process());
    return *updater;
}

std::string Updater::current() const {
    return env_.config.version.empty() ? "0" : env_.config.version;
}

std::string Updater::feed() const {
    if (env_.config.updateFeedOverride && !env_.config.updateFeedOverride->empty()) {
        return *env_.config.updateFeedOverride;
    }
    return env_.config.webOrigin + "/downloads/latest.json";
}

async::Task<void> Updater::check(UpdateSink& state, bool manual) {
    if (state.update().is(UpdateState::Case::installing)) co_return;
    state.setUpdate(UpdateState::checking());

    sys::HttpRequest request{.method = "GET",
                             .url = feed(),
                             .headers = {{"User-Agent", "Velbrin/" + current()}},
                             .timeoutSeconds = kCheckTimeout,
                             .ignoreCache = true};
    sys::HttpResult result = co_await env_.http->send(std::move(request));

    std::optional<Latest> doc;
    if (result.ok() && result.status() == 200) doc = decodeLatest(result.body());
    // A version the program could not install is a bad feed, not an offer.
    if (doc && !isValidVersion(doc->version)) doc.reset();
    if (!doc) {
        state.setUpdate(manual ? UpdateState::failed(kCheckFailed) : UpdateState::idle());
        co_return;
    }
    if (newer(doc->version, current())) {
        latest_ = *doc;
        state.setUpdate(UpdateState::available(doc->version));
        co_return;
    }
    if (!manual) {
        state.setUpdate(UpdateState::idle());
        co_return;
    }
    state.setUpdate(UpdateState::latest());
    LatestReset reset(state);
    co_await async::sleep(kLatestShownSeconds);
}

async::Task<void> Updater::install(UpdateSink& state) {
    std::optional<Latest> chosen = latest_;
    if (!chosen || !chosen->pkg || !chosen->pkgSha256 || !sys::isWebUrl(*chosen->pkg)) {
        state.setUpdate(UpdateState::failed(kNoPackage));
        co_return;
    }
    state.setUpdate(UpdateState::installing());
    UpdateState outcome = co_await installPackage(std::move(*chosen));
    state.setUpdate(std::move(outcome));
}

async::Task<UpdateState> Updater::installPackage(Latest latest) {
    // The version comes from the feed; it names the package file and so
    // appears in the package tool's output. Refused before any download.
    const auto fileName = packageFileName(latest.version);
    if (!fileName) co_return UpdateState::failed(kGeneric);

    const auto folder = env_.files.tempDir();
    const auto download = downloadPath(folder);
    sys::HttpRequest request{.method = "GET", .url = *latest.pkg, .stallSeconds = kDownloadStallSeconds};
    sys::HttpResult result = co_await env_.http->download(std::move(request), download);
    if (!result.ok()) co_return UpdateState::failed(kGeneric);

    // Only a 2xx body is written to the file; any other answer is not the
    // package, which is what a digest check of its body would find.
    if (result.status() / 100 != 2) co_return UpdateState::failed(kIncomplete);
    std::optional<std::string> digest;
    if (sys::Files::exists(download)) {
        digest = co_await async::background([download] { return sys::sha256HexOfFile(download); });
    } else {
        digest = sys::sha256Hex("");  // an empty body creates no file
    }
    if (!digest) co_return UpdateState::failed(kGeneric);
    if (*digest != lower(*latest.pkgSha256)) {
        (void)sys::Files::remove(download);
        co_return UpdateState::failed(kIncomplete);
    }

    const auto destination = folder / *fileName;
    (void)sys::Files::remove(destination);
    if (!sys::Files::exists(download) && !sys::Files::writeAtomically(download, "")) {
        co_return UpdateState::failed(kGeneric);
    }
    if (!sys::Files::move(download, destination)) co_return UpdateState::failed(kGeneric);
    co_return verifyAndOpen(latest, destination);
}

// Runs the package tool on the main thread, which waits for it: the tool is
// quick, and nothing may touch the package between the check and the opening.
UpdateState Updater::verifyAndOpen(const Latest& latest, const std::filesystem::path& destination) {
    const auto& tool = env_.config.packageTool;
    if (tool.empty() || !isExecutableFile(tool)) return UpdateState::failed(kGeneric);
    const auto output = env_.tools->run(tool, {"--check-signature", destination.string()});
    if (!output || !signatureAccepted(*output, env_.config.installerIdentity)) {
        return UpdateState::failed(kBadSignature);
    }
    if (!env_.workspace->openFile(destination)) return UpdateState::failed(kGeneric);
    return UpdateState::opened(latest.version);
}

}  // namespace velbrin::update
