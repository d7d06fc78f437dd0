#include "app/url_handler.h"

#include "tenant/local_agent.h"
#include "tenant/tenant_model.h"

namespace velbrin::app {

bool isVerifiedUrl(const std::string& url) {
    constexpr std::string_view prefix = "velbrin://";
    if (url.compare(0, prefix.size(), prefix) != 0) return false;
    std::string authority = url.substr(prefix.size());
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    authority = authority.substr(0, authority.find(':'));
    return authority == "verified";
}

bool handleOpenUrls(const std::vector<std::string>& urls, const std::function<void()>& followUp) {
    for (const std::string& url : urls) {
        if (!isVerifiedUrl(url)) continue;
        if (followUp) followUp();
        return true;
    }
    return false;
}

async::Task<void> verifiedFollowUp(const Env& env, tenant::TenantModel& model) {
    (void)co_await tenant::LocalAgent::post(env, "refresh");
    co_await model.refresh();
}

}  // namespace velbrin::app
