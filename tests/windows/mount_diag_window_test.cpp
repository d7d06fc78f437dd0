/*
 * Builds the mount and diagnostics window views from the fixture's model and flows, then checks
 * their texts, buttons and links through the inspector. Table rows feed one state at a time and
 * rebuild the tree for each. Links and buttons do not act themselves; they append to the fixture's
 * calls, so the tests compare that sequence.
 */
#include <gtest/gtest.h>

#include "view/inspector.h"
#include "windows/window_view_fixture.h"

namespace velbrin::windows {
namespace {

using nlohmann::json;
using Stage = DiagFlow::Stage;

class MountWindowTest : public testing::WindowViewTest {};

// Each row reports a localMount object, or clears the status when it is null, then checks which
// texts are present and which are absent.
TEST_F(MountWindowTest, StatesAndDetails) {
    struct Row {
        const char* name;
        json localMount;
        std::vector<std::string> texts;
        std::vector<std::string> absent;
    };
    // With 2'000'000'000'000 total bytes and format APFS, the connecting row expects the line "2
    // TB · APFS".
    const json disk = {{"name", "Samsung T7"}, {"totalBytes", 2'000'000'000'000}, {"format", "APFS"}};
    // Without volumeName, the mounted text names the disk with a fixed word. A cross-border mount
    // on the relay path shows the acceleration text, while the same mount on direct-ipv6 shows the
    // slow warning and the link to turn acceleration on.
    const Row rows[] = {
        {"no status", nullptr, {"没连", "怎么用 ↗"}, {"盘", "容量"}},
        {"idle", {{"state", "idle"}}, {"没连"}, {"容量"}},
        {"connecting",
         {{"state", "connecting"}, {"disk", disk}},
         {"正在连接「Samsung T7」", "一般几秒钟。", "2 TB · APFS"},
         {"线路"}},
        {"mounted",
         {{"state", "mounted"}, {"volumeName", "T7"}, {"path", "direct-ipv4"}, {"latencyMs", 230}, {"disk", disk}},
         {"已挂载，在访达侧边栏里叫「T7」", "直连 · IPv4 · 230 ms", "—"},
         {"加速"}},
        {"across borders on the relay",
         {{"state", "mounted"}, {"crossBorder", true}, {"path", "relay"}},
         {"已挂载，在访达侧边栏里叫「盘」", "跨境加速"},
         {"加速", "已挂载，但比较慢"}},
        {"slow",
         {{"state", "mounted"}, {"crossBorder", true}, {"path", "direct-ipv6"}},
         {"已挂载，但比较慢", "加速", "本月免费额度用完", "开通跨境加速 ↗"},
         {}},
        {"unreachable",
         {{"state", "unreachable"}},
         {"打不通直连，换机备份也暂停了", "在路由器里打开 UPnP", "改好后会自动重新连上。"},
         {}},
    };
    for (const auto& r : rows) {
        // Null stands for no status at all, which is set directly rather than decoded.
        if (r.localMount.is_null()) {
            model.setStatus(std::nullopt);
        } else {
            reports(r.localMount);
        }
        const auto tree = mountTree();
        for (const auto& text : r.texts) EXPECT_TRUE(inspect(tree).hasText(text)) << r.name << ": " << text;
        for (const auto& text : r.absent) EXPECT_FALSE(inspect(tree).hasText(text)) << r.name << ": " << text;
    }
}

TEST_F(MountWindowTest, CapacityWithoutAUsedSize) {
    // With usedBytes, the capacity reads used over total (100 GB / 500 GB); without it, only the
    // total is shown.
    reports({{"state", "mounted"}, {"disk", {{"totalBytes", 500'000'000'000}, {"usedBytes", 100'000'000'000}}}});
    EXPECT_TRUE(inspect(mountTree()).hasText("100 GB / 500 GB"));
    reports({{"state", "mounted"}, {"disk", {{"totalBytes", 500'000'000'000}}}});
    EXPECT_TRUE(inspect(mountTree()).hasText("500 GB"));
}

TEST_F(MountWindowTest, LinksOpenThePlatformPages) {
    model.setStatus(std::nullopt);
    ASSERT_TRUE(inspect(mountTree()).tap("怎么用 ↗"));
    reports({{"state", "mounted"}, {"crossBorder", true}});
    ASSERT_TRUE(inspect(mountTree()).tap("开通跨境加速 ↗"));
    // Each link records "web " plus its path, and the calls come in the order the links were
    // tapped.
    EXPECT_EQ(calls, (std::vector<std::string>{"web /help/local", "web /me"}));
}

class DiagWindowTest : public testing::WindowViewTest {};

// Code and error are set once before the loop, and each stage is expected to show only its own
// texts and exactly these button labels, in order. The sending stage has no buttons.
TEST_F(DiagWindowTest, Stages) {
    struct Row {
        Stage stage;
        std::vector<std::string> texts;
        std::vector<std::string> buttons;
    };
    const Row rows[] = {
        {Stage::form, {"遇到了什么问题（选填）", "你的文件、照片、浏览记录"}, {"发送", "取消"}},
        {Stage::sending, {"正在发送…", "正在收集日志、打包上传，一般一分钟内。"}, {}},
        {Stage::done, {"已发送", "诊断编号", "D-7K4Q"}, {"复制", "联系客服 ↗", "完成"}},
        {Stage::fail, {"没发送成功", "日志太大了", "写的问题描述还留着。"}, {"再试一次", "取消"}},
    };
    diag.setCode("D-7K4Q");
    diag.setError("日志太大了");
    for (const auto& r : rows) {
        diag.setStage(r.stage);
        const auto tree = diagTree();
        for (const auto& text : r.texts)
            EXPECT_TRUE(inspect(tree).hasText(text)) << static_cast<int>(r.stage) << ": " << text;
        std::vector<std::string> labels;
        for (const auto& b : inspect(tree).buttons()) labels.push_back(b.label);
        EXPECT_EQ(labels, r.buttons) << static_cast<int>(r.stage);
    }
}

TEST_F(DiagWindowTest, EditorWritesTheNoteAndShowsThePlaceholderWhileEmpty) {
    auto editors = diagTree().editors();
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0].placeholder, "比如：点了换机备份，检查完又退回去了");
    // The editor is at least 64 points tall.
    EXPECT_GE(editors[0].frame.height, 64);
    // Calling the editor's change handler writes the note, and a rebuilt tree shows that note as
    // the editor text.
    editors[0].onChange("备份检查完又退回去了");
    EXPECT_EQ(diag.note(), "备份检查完又退回去了");
    EXPECT_EQ(diagTree().editors().at(0).text, "备份检查完又退回去了");
}

TEST_F(DiagWindowTest, CopyingTheCode) {
    diag.setStage(Stage::done);
    diag.setCode("D-7K4Q");
    ASSERT_TRUE(inspect(diagTree()).tap("复制"));
    EXPECT_TRUE(diag.copied());
    // Once copied, the copy button is relabelled.
    EXPECT_TRUE(inspect(diagTree()).button("已复制"));
    ASSERT_TRUE(inspect(diagTree()).tap("完成"));
    ASSERT_TRUE(inspect(diagTree()).tap("联系客服 ↗"));
    // "完成" closes the window and the contact link opens its page, in tap order.
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "web /contact"}));
}

}  // namespace
}  // namespace velbrin::windows
