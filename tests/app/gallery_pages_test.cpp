#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/gallery.h"
#include "app/gallery_mode.h"
#include "owner/app_state.h"
#include "support/async_test.h"
#include "support/test_env.h"
#include "tenant/fmt.h"
#include "tenant/tenant_model.h"
#include "update/os_upgrade.h"
#include "windows/backup_flow.h"
#include "windows/diag_flow.h"

namespace velbrin::app::gallery {
namespace {

class GalleryPages : public testing::AsyncTest {
protected:
    GalleryPages() {
        // This Mac's serial, as the machine probe reads it.
        const auto dmi = t.env.config.hostRoot / "sys/class/dmi/id";
        std::filesystem::create_directories(dmi);
        std::ofstream(dmi / "product_serial") << "C02ZX9TEST\n";
    }
    ~GalleryPages() override { tenant::HostLabel::demo.reset(); }

    testing::TestEnv t;
    owner::AppState owner{t.env};
    tenant::TenantModel tenant{t.env};
    windows::BackupFlow backup{t.env, tenant};
    windows::DiagFlow diag{t.env};
    update::OSUpgrade upgrade{t.env, "26.1"};
};

TEST_F(GalleryPages, EveryToolWindowSituationIsDrawn) {
    const auto dir = t.env.files.tempDir() / "gallery";
    const Outcome outcome =
        run(gallery::run({owner, tenant, backup, diag, upgrade}, galleryPages(t.env),
                         {.dir = dir.string(), .webOrigin = "https://velbrin.example", .encoders = 2}));
    EXPECT_TRUE(outcome.failed.empty());
    for (const Situation& s : toolSituations()) {
        if (s.page == Page::tenant) continue;
        EXPECT_TRUE(std::filesystem::exists(dir / (s.name + ".png"))) << s.name;
    }
}

}  // namespace
}  // namespace velbrin::app::gallery
