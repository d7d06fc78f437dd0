// tenant-shot AGENT_URL OUT.png [--detail]: asks a local agent (the demo's
// simulator) for one refresh, as the running panel would, and renders the
// tenant panel off screen. For looking at the panel beside its description
// without a desktop; run it with a scratch HOME, since a refresh posts the
// notices a real one would.

#include <QGuiApplication>

#include <cstdio>
#include <string>

#include "async/executor.h"
#include "async/spawn.h"
#include "sys/env.h"
#include "sys/qt_executor.h"
#include "tenant/tenant_model.h"
#include "tenant/tenant_view.h"
#include "ui/palette.h"
#include "view/render.h"

namespace {

velbrin::async::Task<void> refreshThenQuit(velbrin::tenant::TenantModel& model) {
    co_await model.refresh();
    QGuiApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velbrin;
    if (argc < 3) {
        std::fprintf(stderr, "usage: tenant-shot AGENT_URL OUT.png [--detail]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    sys::QtExecutor executor;
    async::setCurrent(&executor);
    ProcessServices services;
    services.env().config.agentBase = argv[1];
    Env::setProcess(&services.env());

    tenant::TenantModel model(services.env());
    tenant::TenantViewState local;
    local.setDetail(argc > 3 && std::string(argv[3]) == "--detail");
    tenant::TenantActions actions;
    actions.systemVersion = [] { return std::string("15.3.1"); };
    actions.systemOlderThan = [](const std::optional<std::string>& v) { return v && *v > std::string("15.3.1"); };

    (void)async::spawn(refreshThenQuit(model));
    QGuiApplication::exec();
    const bool ok =
        view::renderPngFile(tenant::TenantView(model, local, "Mac mini · M2 · 16 GB · 512 GB · 15.3", actions),
                            {.width = 344, .background = ui::rmBg, .scale = 2}, argv[2]);
    Env::setProcess(nullptr);
    async::setCurrent(nullptr);
    return ok ? 0 : 1;
}
