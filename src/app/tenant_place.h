#pragma once

#include "tenant/tenant_view.h"
#include "view/view.h"

namespace velbrin::windows {
class WindowHub;
}

namespace velbrin::app {

// What the panel shows for a managed Mac: the tenant panel, wired to the
// shared objects and to the tool windows. Its host watches `local()` too.
class TenantPlace {
public:
    explicit TenantPlace(windows::WindowHub& hub);
    [[nodiscard]] view::View operator()();
    [[nodiscard]] tenant::TenantViewState& local() { return local_; }

private:
    tenant::TenantViewState local_;
    tenant::TenantActions actions_;
};

}  // namespace velbrin::app
