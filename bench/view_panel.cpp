// The view engine's budgets: building, laying out and painting a panel shaped
// like the tenant panel (under 5 ms), and rendering a 344 × 800-point view to
// PNG next to encoding a blank image of the same size.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "owner/add_host_page.h"
#include "owner/app_state.h"
#include "owner/bind_page.h"
#include "ui/asset.h"
#include "ui/button_styles.h"
#include "ui/kit.h"
#include "ui/palette.h"
#include "ui/tokens.h"
#include "view/controls.h"
#include "view/image.h"
#include "view/qt_color.h"
#include "view/qt_painter.h"
#include "view/render.h"
#include "view/text.h"
#include "view/tree.h"

namespace {

using namespace velbrin::view;
using namespace velbrin::ui;

View panelCard(const View& content) {
    return card(VStack(HAlign::Leading, 0, {content})
                    .padding(inset::panelCard)
                    .frame({.maxWidth = kInfinity, .alignment = Alignment::leading}),
                white, radius::panelCard);
}

View cardTop(const std::string& label, const View& trailing) {
    return HStack(VAlign::Center, 0, {SectionLabel(label), Spacer(), trailing});
}

// A share of a track: shapes are given their rectangle, so the bar needs no measuring.
View thinBar(double frac) {
    const Shape share = Shape::custom([frac](const Rect& r) {
        Path p;
        p.addRoundedRect({r.x, r.y, r.width * std::clamp(frac, 0.0, 1.0), r.height}, r.height / 2, false);
        return p;
    });
    return ZStack({Capsule().fill(ink.opacity(0.08)), share.fill(rmText)}).frame({.maxWidth = kInfinity, .height = 4});
}

velbrin::async::Task<void> idle() {
    co_return;
}

View miniButton(const std::string& title) {
    return Button(
        title, [] {}, FilledButton{.height = 26, .insets = inset::miniLabel, .pressedFill = black});
}

View linkPill(const char* icon, const std::string& text) {
    return Button(HStack(VAlign::Center, 5, {Symbol(icon, 11, Weight::Medium), Text(text).font(12, Weight::Medium)})
                      .frame({.maxWidth = kInfinity})
                      .frame({.height = 30})
                      .background(BorderedFill(Capsule(), white))
                      .contentShape(Capsule()),
                  [] {});
}

View toolRow(const std::string& badge, const std::string& title, const std::string& value, const std::string& action) {
    return HStack(VAlign::Center, 9,
                  {Text(badge).font(8, Weight::Medium).tracking(-0.2).frame(18, 18).background(Fill(ink.opacity(0.07))),
                   Text(title).font(12).color(ink2).frame({.width = 58, .alignment = Alignment::leading}),
                   Text(value).font(12, Weight::Medium).color(rmText).lineLimit(1), Spacer(),
                   Button(Text(action).font(12, Weight::Medium).color(ink).underline(true, idMonthLine), [] {})})
        .help(title);
}

View resourceRow(const std::string& label, double frac, const std::string& pct) {
    return HStack(
        VAlign::Center, 9,
        {Text(label).font(12).color(ink2).frame({.width = 30, .alignment = Alignment::leading}), thinBar(frac),
         Text(pct).font(12, Weight::Medium).lineLimit(1).frame({.width = 36, .alignment = Alignment::trailing})});
}

// A tenant panel: header, notice, account, lease, resources, environment, tools, links.
View tenantPanel(const std::string& n) {
    View header = HStack(VAlign::Center, 0,
                         {Image(velbrin::ui::Asset::lockup()).frame(104, 29),
                          Text("velbrin 4827 · 东京")
                              .font(11.5)
                              .color(ink2)
                              .lineLimit(1)
                              .fixedSize()
                              .padding(inset::chip)
                              .background(Capsule().fill(ink.opacity(0.05)))
                              .padding(Edge::Leading, 10),
                          Spacer(), Text("关于").font(12.5, Weight::Medium).color(ink2)})
                      .padding({.top = 14, .leading = 14, .bottom = 16, .trailing = 18});
    View notice = HStack(VAlign::FirstTextBaseline, 8,
                         {Text("租期已到，15:43 前可以续租或备份资料，之后这台 Mac 会被抹掉" + n)
                              .font(12.5, Weight::Medium)
                              .color(warnInk),
                          Button(Text("续租 ↗").font(12.5, Weight::Medium).color(warnInk).underline(), [] {})})
                      .padding(inset::notice)
                      .frame({.maxWidth = kInfinity, .alignment = Alignment::leading})
                      .background(RoundedRectangle(10).fill(rmYellow));
    View account =
        card(HStack(VAlign::Center, 10,
                    {ZStack({Circle().fill(idMonth), Text("示").font(17, Weight::Medium)}).frame(40, 40),
                     VStack(HAlign::Leading, 3,
                            {Text("示例租客" + n).font(13, Weight::Medium),
                             (Text("管理员 ·").font(11) + Text("tenant").font(11, Weight::Regular, Design::Monospaced))
                                 .color(ink2)}),
                     Spacer(), Tag("✓ 已验证", rmGreen)})
                 .padding({.top = 8, .leading = 8, .bottom = 8, .trailing = 12}),
             white, 14);
    View pending = panelCard(VStack(
        HAlign::Leading, 0,
        {cardTop("账号", Tag("未完成", rmYellow)),
         Text("登录 velbrin").font(14.5, Weight::Medium).padding(Edge::Top, 10),
         (Text("需要使用这台 ") + Text("Mac").color(rmText) + Text(" 上的 Apple 账户登录。" + n))
             .font(12)
             .color(ink2)
             .lineSpacing(2)
             .padding(Edge::Top, 3),
         Button(HStack(VAlign::Center, 6,
                       {Symbol("apple.logo", 13, Weight::Medium), Text("通过 Apple 登录").font(13, Weight::Medium)})
                    .foreground(white)
                    .frame({.maxWidth = kInfinity})
                    .frame({.height = 34})
                    .background(Capsule().fill(ink)),
                [] {})
             .padding(Edge::Top, 9),
         (Text("请在 ") + Text("2 天 3 小时").weight(Weight::Medium) + Text(" 内完成验证，超时会被关闭。"))
             .font(11.5)
             .color(rmText)
             .padding(Edge::Top, 7)}));
    View lease = panelCard(
        VStack(HAlign::Leading, 0,
               {cardTop("租期", Tag("使用中", rmGreen)),
                HStack(VAlign::FirstTextBaseline, 0,
                       {Text("剩余 23 天 " + n).font(15, Weight::Medium), Spacer(6),
                        Text("12月24日 15:43 到期").font(11.5).color(ink2).lineLimit(1)})
                    .padding(Edge::Top, 10),
                thinBar(0.42).padding(Edge::Top, 7), Hairline().padding(Edge::Top, 9),
                HStack(VAlign::Center, 0,
                       {Text("月卡 · JP¥12,800").font(12).color(ink2).lineLimit(1), Spacer(6), miniButton("续租")})
                    .padding(Edge::Top, 8)}));
    View resources = panelCard(VStack(
        HAlign::Leading, 6,
        {cardTop("本机资源", Text("velbrin 4827 · Mac mini · M4").font(11.5).color(ink3).lineLimit(1)),
         resourceRow("CPU", 0.12, "12%"), resourceRow("内存", 0.56, "56%"), resourceRow("硬盘", 0.31, "31%" + n)}));
    std::vector<View> alerts;
    for (const char* a : {"和平台断开了，正在重连。超过 5 分钟又不是你造成的，算机主过错，会按天退你租金。",
                          "内网隔离没生效，正在自动恢复。改动系统的防火墙和网络设置算违规。"}) {
        alerts.push_back(Text(a)
                             .font(11.5)
                             .color(rmText)
                             .lineSpacing(2)
                             .padding(inset::alert)
                             .frame({.maxWidth = kInfinity, .alignment = Alignment::leading})
                             .background(RoundedRectangle(10).fill(rmYellow.opacity(0.6))));
    }
    View env = panelCard(VStack(
        HAlign::Leading, 6,
        {cardTop("环境",
                 HStack(VAlign::Center, 8,
                        {Tag("2 项要注意", rmYellow),
                         Button(Text("更多 ›").font(12, Weight::Medium).color(rmText).underline(true, idMonthLine),
                                [] {})})),
         alerts[0].padding(Edge::Top, 4), alerts[1]}));
    View tools = panelCard(VStack(HAlign::Center, 7,
                                  {cardTop("工具", View()), toolRow("UU", "UU 远程", "运行中", "打开 ›"),
                                   toolRow("LO", "本地挂载", "已挂载「T7」· 直连", "管理 ›"),
                                   toolRow("TM", "换机备份", "已开启 · 今天 03:12" + n, "管理 ›"),
                                   toolRow("OS", "系统升级", "正在下载 macOS 15.3 · 42%", "查看 ›")}));
    std::vector<View> rows{SectionLabel("连接")};
    for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{{"平台连接", "正常 · 3 秒前"},
                                                                               {"网页远程", "中转 relay-1 已连上"},
                                                                               {"设备管理", "正常（velbrin 托管）"},
                                                                               {"限速", "下行 200M · 上行 30M"},
                                                                               {"内网隔离", "已开启"}}) {
        rows.push_back(HStack(VAlign::FirstTextBaseline, 9,
                              {Text(k).font(12).color(ink2).frame({.width = 58, .alignment = Alignment::leading}),
                               Text(v + n).font(12, Weight::Medium)})
                           .frame({.maxWidth = kInfinity, .alignment = Alignment::leading})
                           .padding(Edge::Top, 4));
    }
    View detail = panelCard(VStack(HAlign::Leading, 6, rows));
    View links = HStack(VAlign::Center, 6,
                        {linkPill("book", "使用规则").help("不能关掉后台服务、移除设备管理"),
                         linkPill("arrow.up.right", "我的租用"), linkPill("questionmark.circle", "遇到问题")});
    View page = VStack(HAlign::Center, 10, {notice, account, pending, lease, resources, env, detail, tools, links})
                    .padding(Edge::Horizontal, 14);
    return VStack(HAlign::Center, 0, {header, page, Fill(clear).frame({.height = 16})})
        .foreground(rmText)
        .task("poll", [] { return idle(); });
}

}  // namespace

namespace {

// The panel's window at scale 2, as on a high-density screen.
QImage canvas(double scale) {
    const double height = Tree::build(tenantPanel("").frame({.width = 344}), {344.0, std::nullopt}).size().height;
    return QImage(static_cast<int>(344 * scale), static_cast<int>(std::ceil(height * scale)),
                  QImage::Format_ARGB32_Premultiplied);
}

// Paints as the panel's widget does: its background, then the tree.
void paintOnce(const Tree& tree, QImage& image, double scale) {
    QPainter qp(&image);
    qp.setCompositionMode(QPainter::CompositionMode_Source);
    qp.fillRect(image.rect(), toQColor(rmBg));
    qp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    qp.scale(scale, scale);
    QtPainter painter(qp);
    tree.paint(painter);
}

// What a poll does when the texts did not change: everything, with shaped text reused.
void BM_TenantPanel_BuildLayoutPaint(benchmark::State& state) {
    QImage image = canvas(2);
    std::size_t boxes = 0;
    for (auto _ : state) {
        const Tree tree = Tree::build(tenantPanel("").frame({.width = 344}), {344.0, std::nullopt});
        paintOnce(tree, image, 2);
        boxes = tree.boxCount();
    }
    state.counters["boxes"] = static_cast<double>(boxes);
}
BENCHMARK(BM_TenantPanel_BuildLayoutPaint)->Unit(benchmark::kMillisecond);

// The first frame: every text shaped anew.
void BM_TenantPanel_BuildLayoutPaint_NewTexts(benchmark::State& state) {
    QImage image = canvas(2);
    int n = 0;
    for (auto _ : state) {
        const Tree tree =
            Tree::build(tenantPanel(" " + std::to_string(++n)).frame({.width = 344}), {344.0, std::nullopt});
        paintOnce(tree, image, 2);
    }
}
BENCHMARK(BM_TenantPanel_BuildLayoutPaint_NewTexts)->Unit(benchmark::kMillisecond);

void BM_TenantPanel_BuildOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tenantPanel(""));
}
BENCHMARK(BM_TenantPanel_BuildOnly)->Unit(benchmark::kMicrosecond);

void BM_TenantPanel_LayoutOnly(benchmark::State& state) {
    const View v = tenantPanel("").frame({.width = 344});
    for (auto _ : state) benchmark::DoNotOptimize(Tree::build(v, {344.0, std::nullopt}).size());
}
BENCHMARK(BM_TenantPanel_LayoutOnly)->Unit(benchmark::kMicrosecond);

void BM_TenantPanel_PaintOnly(benchmark::State& state) {
    QImage image = canvas(2);
    const Tree tree = Tree::build(tenantPanel("").frame({.width = 344}), {344.0, std::nullopt});
    for (auto _ : state) paintOnce(tree, image, 2);
}
BENCHMARK(BM_TenantPanel_PaintOnly)->Unit(benchmark::kMicrosecond);

// A 344 × 800-point view to PNG at scale 2, next to encoding a blank image of that size.
void BM_RenderPng_344x800(benchmark::State& state) {
    const View v = VStack(HAlign::Center, 0, {tenantPanel(""), Spacer()}).frame({.height = 800}).clipShape(Rectangle());
    for (auto _ : state) {
        auto png = renderPng(v, {.width = 344, .background = rmBg, .scale = 2});
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(BM_RenderPng_344x800)->Unit(benchmark::kMillisecond);

void BM_EncodeBlankPng_688x1600(benchmark::State& state) {
    for (auto _ : state) {
        QImage image(688, 1600, QImage::Format_ARGB32_Premultiplied);
        image.fill(toQColor(rmBg));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_EncodeBlankPng_688x1600)->Unit(benchmark::kMillisecond);

// ---- the owner's pages ---------------------------------------------------------

// An owner state staged as the page shows it, on a throwaway data folder.
struct OwnerPageState {
    OwnerPageState() : root(std::filesystem::temp_directory_path() / ("velbrin-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root / "data");
        env.config.webOrigin = "https://velbrin.example";
        env.files = velbrin::sys::Files(root / "data", root / "tmp", root / "home");
        env.defaults = &defaults;
        state = std::make_unique<velbrin::owner::AppState>(env);
    }
    ~OwnerPageState() {
        state.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
    velbrin::sys::Defaults defaults;
    velbrin::Env env;
    std::unique_ptr<velbrin::owner::AppState> state;
};

velbrin::owner::MachineInfo benchMachine() {
    velbrin::owner::MachineInfo m;
    m.machineName = "Mac mini";
    m.chip = "Apple M2 Pro";
    m.memory = "16 GB";
    m.diskTotal = 494'384'795'648;
    m.osVersion = "15.1";
    m.serial = "C02XK1ABQ6NV";
    return m;
}

void runOwnerPage(benchmark::State& state, const std::function<View(OwnerPageState&)>& page) {
    QImage image(688, 1600, QImage::Format_ARGB32_Premultiplied);
    OwnerPageState owner;
    owner.state->stage({.machine = benchMachine()});
    std::size_t boxes = 0;
    for (auto _ : state) {
        const Tree tree = Tree::build(page(owner).frame({.width = 344}), {344.0, std::nullopt});
        paintOnce(tree, image, 2);
        boxes = tree.boxCount();
    }
    state.counters["boxes"] = static_cast<double>(boxes);
}

// The bind page with its QR code: what every refresh of an unbound panel costs.
void BM_BindPage_BuildLayoutPaint(benchmark::State& state) {
    runOwnerPage(state, [](OwnerPageState& o) {
        o.state->stage({.bindURL = std::string("https://velbrin.example/b/K7Q2M9"),
                        .bindPhase = velbrin::owner::BindPhase::waitingScan});
        return velbrin::owner::BindPage(*o.state, o.env);
    });
}
BENCHMARK(BM_BindPage_BuildLayoutPaint)->Unit(benchmark::kMillisecond);

// The add-host conditions page: four condition rows, a note, the payout row.
void BM_ConditionsPage_BuildLayoutPaint(benchmark::State& state) {
    runOwnerPage(state, [](OwnerPageState& o) {
        velbrin::owner::ManagedResult m;
        m.ok = {{velbrin::owner::ManagedItem::model, true},
                {velbrin::owner::ManagedItem::ethernet, false},
                {velbrin::owner::ManagedItem::findmy, false},
                {velbrin::owner::ManagedItem::mdm, true}};
        m.note[velbrin::owner::ManagedItem::ethernet] = "没有检测到网线，请插上网线后重新检测。";
        o.state->stage({.bound = true,
                        .payout = std::string("review"),
                        .managed = m,
                        .setupStep = velbrin::owner::SetupStep::conditions});
        return velbrin::owner::AddHostPage(*o.state, o.env);
    });
}
BENCHMARK(BM_ConditionsPage_BuildLayoutPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // `--save-panel=FILE` writes the measured panel as a PNG, to see what is measured.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--save-panel=", 0) == 0) {
            return renderPngFile(tenantPanel(""), {.width = 344, .background = rmBg, .scale = 2}, arg.substr(13)) ? 0
                                                                                                                  : 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
