// The tenant's model driven through its own calls, every agent answer being
// the input: the status poll, the backup list, the verify request and the UU
// install. No crash, no hang, every text of the state it reports is UTF-8,
// only web pages are opened, and only verified backups are kept.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_http.h"
#include "fuzz_check.h"
#include "sys/defaults.h"
#include "sys/notifier.h"
#include "sys/workspace.h"
#include "tenant/tenant_model.h"

namespace fs = std::filesystem;
namespace fuzz = velbrin::fuzz;
using namespace velbrin;

namespace {

// Records the pages it is asked to open; opens nothing.
class Pages : public sys::Workspace {
public:
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    bool openFile(const fs::path&) override { return false; }
    bool openApplication(const fs::path&) override { return false; }
    bool openSettingsPane(const std::string&) override { return false; }
    bool isApplicationRunning(const std::string&) override { return false; }
    std::vector<std::string> opened;
};

// An empty folder for the host root and the home: no /proc, no preferences.
const fs::path& emptyFolder() {
    static const fs::path dir = [] {
        auto d = fs::temp_directory_path() / "velbrin-fuzz-empty";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::CannedHttp http(200, std::string(reinterpret_cast<const char*>(data), size));
    sys::NullNotifier notifier;
    sys::Defaults defaults;
    Pages pages;
    Env env;
    env.http = &http;
    env.notifier = &notifier;
    env.defaults = &defaults;
    env.workspace = &pages;
    env.files = sys::Files(emptyFolder(), emptyFolder(), emptyFolder());
    env.config.hostRoot = emptyFolder();
    env.config.agentBase = "http://127.0.0.1:9";

    tenant::TenantModel model(env);
    fuzz::check(fuzz::runTask(model.refresh()), "refresh ends");
    fuzz::check(fuzz::runTask(model.loadBackups(true)), "backup list ends");
    for (const auto& item : model.backups()) fuzz::check(item.verified, "only verified backups are kept");
    fuzz::check(fuzz::runTask(model.startVerify()), "verify ends");
    fuzz::check(fuzz::runTask(model.installUU()), "install ends");
    for (const auto& url : pages.opened) fuzz::check(sys::isWebUrl(url), "only web pages are opened");
    fuzz::checkDocUtf8(model.statusJson(), "reported texts are UTF-8");
    return 0;
}
