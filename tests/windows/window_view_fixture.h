/*
 * Shared fixture for the window view tests. It holds one test environment, the tenant model, the
 * backup and diag flows and an OS upgrade object, and it builds each window view into a tree 400
 * points wide. Every callback a view is given appends "openDiag", "close" or "web <path>" to
 * calls, so a test can tap controls and then compare the whole sequence.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/async_test.h"
#include "support/test_env.h"
#include "tenant/tenant_model.h"
#include "update/os_upgrade.h"
#include "view/inspector.h"
#include "view/tree.h"
#include "windows/agent_doc.h"
#include "windows/backup_flow.h"
#include "windows/backup_window_view.h"
#include "windows/diag_flow.h"
#include "windows/diag_window_view.h"
#include "windows/mount_window_view.h"

namespace velbrin::windows::testing {

// The windows' state objects with recorded links, and their views built at 400 points.
class WindowViewTest : public velbrin::testing::AsyncTest {
protected:
    // Decodes the JSON into the model's status, as a real report would arrive.
    void reports(const nlohmann::json& localMount) { model.setStatus(testdoc::decoded(localMount)); }

    view::Tree build(const view::View& v) const {
        view::HostState state;
        state.now = async::now();
        // Width is fixed at 400 and height is left open. The host time comes from async::now, so
        // any time-based text matches the test loop's clock.
        return view::Tree::build(v, {400.0, std::nullopt}, state);
    }
    view::Tree backupTree() {
        return build(BackupWindowView({model, backup, upgrade, [this] { calls.push_back("openDiag"); },
                                       [this] { calls.push_back("close"); },
                                       [this](const std::string& p) { calls.push_back("web " + p); }}));
    }
    view::Tree mountTree() {
        return build(MountWindowView(model, [this](const std::string& p) { calls.push_back("web " + p); }));
    }
    view::Tree diagTree() {
        return build(DiagWindowView({diag, [this] { calls.push_back("close"); },
                                     [this](const std::string& p) { calls.push_back("web " + p); }}));
    }

    // False when no button has that label, as well as when it is disabled.
    static bool enabled(const view::Tree& tree, const std::string& label) {
        auto b = inspect(tree).button(label);
        return b && b->enabled;
    }

    velbrin::testing::TestEnv t;
    tenant::TenantModel model{t.env};
    BackupFlow backup{t.env, model};
    DiagFlow diag{t.env};
    update::OSUpgrade upgrade{t.env, "14.6"};
    std::vector<std::string> calls;
};

}  // namespace velbrin::windows::testing
