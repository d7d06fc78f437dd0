/*
 * Checks whether a Mac meets the hosting conditions. Parsers read networksetup, ifconfig and
 * profiles output. A pure judge turns a machine record, a wired-port state and an enrollment into
 * a ManagedResult. The ManagedChecks entry points run the tools through OwnerTest's recorded
 * answers. Linux is covered by a sysfs-like tree built in a sandbox and by the live interface
 * list. The fixture host answers every tool, so each test overrides only the answer it varies, and
 * a later answer for the same command replaces the earlier one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "owner/managed_checks.h"
#include "owner_test.h"
#include "sys/wired_ports.h"

namespace velbrin::owner::test {
namespace {

namespace fs = std::filesystem;
using Item = ManagedItem;

// A device counts only when its Device line follows a Hardware Port line that reads exactly
// Ethernet. A Device line before the port line, as in the second check, gives nothing, and so does
// unreadable text.
TEST(ManagedParsers, OnlyPortsNamedExactlyEthernetCount) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"networksetup/mac_mini.txt", {"en0"}},
        {"networksetup/macbook_with_adapter.txt", {}},
        {"networksetup/two_ethernet.txt", {"en0", "en5"}},
    };
    for (const auto& [file, devices] : cases) EXPECT_EQ(sys::parseEthernetDevices(fixture(file)), devices) << file;
    EXPECT_TRUE(sys::parseEthernetDevices("Device: en0\nHardware Port: Ethernet\n").empty());
    EXPECT_TRUE(sys::parseEthernetDevices("garbage\n\x01\x02").empty());
}

// As the fixture names show, a link needs an active status and an IPv4 address; an active link
// with only IPv6 does not count.
TEST(ManagedParsers, AnActiveLinkNeedsStatusAndAnIPv4Address) {
    EXPECT_TRUE(sys::ifconfigShowsActiveLink(fixture("ifconfig/en0_active.txt")));
    EXPECT_FALSE(sys::ifconfigShowsActiveLink(fixture("ifconfig/en0_inactive.txt")));
    EXPECT_FALSE(sys::ifconfigShowsActiveLink(fixture("ifconfig/en0_active_ipv6_only.txt")));
}

// Later enrollment and server lines replace earlier ones. The server is kept even when enrollment
// reads no, so a caller must look at the enrolled flag and not only at the server.
TEST(ManagedParsers, EnrollmentLinesOverrideEarlierOnes) {
    const std::pair<const char*, sys::Enrollment> cases[] = {
        {"profiles/not_enrolled.txt", {false, ""}},
        {"profiles/enrolled_ours.txt", {true, "https://velbrin.example/mdm/checkin"}},
        {"profiles/enrolled_other.txt", {true, "https://mdm.acme-corp.example/mdm/server"}},
        {"profiles/unenrolled_with_server.txt", {false, "https://mdm.acme-corp.example/mdm/server"}},
        {"profiles/later_lines_override.txt", {true, "https://velbrin.example/mdm/checkin"}},
    };
    for (const auto& [file, expected] : cases) EXPECT_EQ(sys::parseEnrollment(fixture(file)), expected) << file;
}

// A device name goes back to ifconfig and the server is only compared with our
// prefix; neither is shown, so both keep the tool's bytes, UTF-8 or not.
TEST(ManagedParsers, ToolTextsKeepTheirBytes) {
    EXPECT_EQ(sys::parseEthernetDevices("Hardware Port: Ethernet\nDevice: en\xff\n"),
              std::vector<std::string>{"en\xff"});
    const auto enrollment = sys::parseEnrollment("MDM enrollment: Yes\nMDM server: https://velbrin.example/mdm\xc0\n");
    EXPECT_EQ(enrollment, (sys::Enrollment{true, "https://velbrin.example/mdm\xc0"}));
}

// Sets only the fields the judge looks at here. The fixed name comes back as the model note when
// the model passes.
MachineInfo machine(std::string chip, bool locked = false) {
    MachineInfo m;
    m.machineName = "Mac mini";
    m.chip = std::move(chip);
    m.activationLock = locked;
    return m;
}

// From the cases: the model passes only when the chip starts with a capital "Apple" and a wired
// port exists, and its note is then the machine name. A missing port fails both model and
// ethernet, but only model gets a note. A port with no link fails ethernet alone. An activation
// lock fails findmy. Enrollment fails mdm only with a server outside our prefix. Enrollment with
// ours passes and sets alreadyManaged, and when not enrolled the server line is ignored.
TEST(ManagedJudge, AppliesTheFourRules) {
    const std::string ours = "https://velbrin.example/mdm";
    struct Case {
        const char* name;
        MachineInfo machine;
        sys::WiredPort port;
        sys::Enrollment enrollment;
        ManagedResult expected;
    };
    const Case cases[] = {
        {"all met",
         machine("Apple M2 Pro"),
         {true, true},
         {false, ""},
         {{{Item::model, true}, {Item::ethernet, true}, {Item::findmy, true}, {Item::mdm, true}},
          {{Item::model, "Mac mini"}},
          false}},
        {"intel with a live port",
         machine("Intel Core i7"),
         {true, true},
         {false, ""},
         {{{Item::model, false}, {Item::ethernet, true}, {Item::findmy, true}, {Item::mdm, true}},
          {{Item::model, "Intel 芯片的 Mac 不支持托管"}},
          false}},
        {"lower-case apple is not apple",
         machine("apple M1"),
         {true, true},
         {false, ""},
         {{{Item::model, false}, {Item::ethernet, true}, {Item::findmy, true}, {Item::mdm, true}},
          {{Item::model, "Intel 芯片的 Mac 不支持托管"}},
          false}},
        {"laptop without a port",
         machine("Apple M1"),
         {false, false},
         {false, ""},
         {{{Item::model, false}, {Item::ethernet, false}, {Item::findmy, true}, {Item::mdm, true}},
          {{Item::model, "这台 Mac 没有网口，暂不支持托管"}},
          false}},
        {"cable out, find my on",
         machine("Apple M1", true),
         {true, false},
         {false, ""},
         {{{Item::model, true}, {Item::ethernet, false}, {Item::findmy, false}, {Item::mdm, true}},
          {{Item::model, "Mac mini"},
           {Item::ethernet, "网口没有连上网络"},
           {Item::findmy, "开着的话，抹盘后这台 Mac 会被你的 Apple 账号锁住"}},
          false}},
        {"enrolled with us",
         machine("Apple M1"),
         {true, true},
         {true, ours + "/checkin"},
         {{{Item::model, true}, {Item::ethernet, true}, {Item::findmy, true}, {Item::mdm, true}},
          {{Item::model, "Mac mini"}},
          true}},
        {"enrolled elsewhere",
         machine("Apple M1"),
         {true, true},
         {true, "https://mdm.acme-corp.example/mdm"},
         {{{Item::model, true}, {Item::ethernet, true}, {Item::findmy, true}, {Item::mdm, false}},
          {{Item::model, "Mac mini"}, {Item::mdm, "已被其他设备管理服务管理，要先移除"}},
          false}},
        {"not enrolled, whatever the server line",
         machine("Apple M1"),
         {true, true},
         {false, "https://mdm.acme-corp.example/mdm"},
         {{{Item::model, true}, {Item::ethernet, true}, {Item::findmy, true}, {Item::mdm, true}},
          {{Item::model, "Mac mini"}},
          false}},
    };
    for (const auto& c : cases) {
        // ours is passed as a prefix, and the "/checkin" case counts as ours, so the server is
        // matched by its start, not by equality.
        const ManagedResult r = ManagedChecks::judge(c.machine, c.port, c.enrollment, ours);
        EXPECT_EQ(r.ok, c.expected.ok) << c.name;
        EXPECT_EQ(r.note, c.expected.note) << c.name;
        EXPECT_EQ(r.alreadyManaged, c.expected.alreadyManaged) << c.name;
    }
}

// ready() treats a missing item like a false one. An empty map, an erased mdm entry and an
// explicit false all fail; only every item of kAllManagedItems set true passes.
TEST(ManagedResultReady, NeedsAllFourItemsTrue) {
    ManagedResult r;
    EXPECT_FALSE(r.ready());
    for (auto item : kAllManagedItems) r.ok[item] = true;
    EXPECT_TRUE(r.ready());
    r.ok.erase(Item::mdm);
    EXPECT_FALSE(r.ready());
    r.ok[Item::mdm] = false;
    EXPECT_FALSE(r.ready());
}

// Only ethernet and findmy carry an action label, and required() holds for each of the four items.
TEST(ManagedItems, CarryTheirTitlesAndActions) {
    EXPECT_STREQ(title(Item::model), "Apple 芯片、自带网口");
    EXPECT_STREQ(title(Item::ethernet), "插着网线并已联网");
    EXPECT_STREQ(title(Item::findmy), "「查找」已关闭");
    EXPECT_STREQ(title(Item::mdm), "没有被其他机构管理");
    EXPECT_EQ(action(Item::model), std::nullopt);
    EXPECT_EQ(action(Item::ethernet), "重新检测");
    EXPECT_EQ(action(Item::findmy), "去关闭");
    EXPECT_EQ(action(Item::mdm), std::nullopt);
    for (auto item : kAllManagedItems) EXPECT_TRUE(required(item));
}

class ManagedChecksTest : public OwnerTest {};

// ethernet() lists Ethernet devices with networksetup, then asks ifconfig about each in turn until
// one is active. The first flag says an Ethernet port exists and the second that one is linked
// with IPv4. A failing ifconfig still leaves the port present, while a failing networksetup or no
// Ethernet port gives both flags false.
TEST_F(ManagedChecksTest, EthernetTriesEachDeviceUntilOneIsActive) {
    struct Case {
        const char* name;
        std::optional<std::string> list;
        std::optional<std::string> en0, en5;
        sys::WiredPort expected;
    };
    const std::string active = fixture("ifconfig/en0_active.txt"), inactive = fixture("ifconfig/en0_inactive.txt"),
                      v6only = fixture("ifconfig/en0_active_ipv6_only.txt");
    const std::string two = fixture("networksetup/two_ethernet.txt");
    const Case cases[] = {
        {"second device active", two, inactive, active, {true, true}},
        {"first active", two, active, std::nullopt, {true, true}},
        {"active without IPv4", two, v6only, v6only, {true, false}},
        {"ifconfig fails", two, std::nullopt, std::nullopt, {true, false}},
        {"no Ethernet port", fixture("networksetup/macbook_with_adapter.txt"), active, active, {false, false}},
        {"networksetup fails", std::nullopt, active, active, {false, false}},
    };
    for (const auto& c : cases) {
        // Every case sets all three answers, so no answer leaks in from the previous case or from
        // the fixture host.
        te.tools.answer("/usr/sbin/networksetup", {"-listallhardwareports"}, c.list);
        te.tools.answer("/sbin/ifconfig", {"en0"}, c.en0);
        te.tools.answer("/sbin/ifconfig", {"en5"}, c.en5);
        EXPECT_EQ(ManagedChecks::ethernet(te.tools, env().config.hostRoot), c.expected) << c.name;
    }
}

// runAll takes the fixture host's port answers and reads enrollment from profiles. With our server
// listed, every item passes and the Mac counts as already managed.
TEST_F(ManagedChecksTest, RunAllOnAMacEnrolledWithThePlatform) {
    te.tools.answer("/usr/bin/profiles", {"status", "-type", "enrollment"}, fixture("profiles/enrolled_ours.txt"));
    ManagedResult r = run(ManagedChecks::runAll(env(), machine("Apple M2 Pro")));
    EXPECT_TRUE(r.ready());
    EXPECT_TRUE(r.alreadyManaged);

    // Setting the same command again replaces its answer for the second run.
    te.tools.answer("/usr/bin/profiles", {"status", "-type", "enrollment"}, std::nullopt);
    r = run(ManagedChecks::runAll(env(), machine("Apple M2 Pro")));
    EXPECT_TRUE(r.ok.at(Item::mdm));  // no answer from profiles: not enrolled
    EXPECT_FALSE(r.alreadyManaged);
}

// mdmServer builds the prefix from the configured web origin plus "/mdm" and ignores apiOverride.
// Because the prefix ends in "/mdm", a host that only begins with the same name does not match, so
// that server fails mdm and does not mark the Mac as managed.
TEST_F(ManagedChecksTest, TheMdmPrefixIsTheWebOriginNotTheApiOverride) {
    env().config.apiOverride = "https://velbrin.example.attacker.test";
    EXPECT_EQ(ManagedChecks::mdmServer(env().config), "https://velbrin.example/mdm");
    te.tools.answer("/usr/bin/profiles", {"status", "-type", "enrollment"},
                    "MDM enrollment: Yes\nMDM server: https://velbrin.example.attacker.test/mdm\n");
    ManagedResult r = run(ManagedChecks::runAll(env(), machine("Apple M2 Pro")));
    EXPECT_FALSE(r.ok.at(Item::mdm));
    EXPECT_FALSE(r.alreadyManaged);
}

// A sysfs-like tree of network interfaces in the sandbox.
void addInterface(const fs::path& root, const std::string& name, const std::string& type, bool device, bool wireless,
                  const std::string& carrier) {
    // Writes the type file and, when carrier is non-empty, the carrier file, each ending in a
    // newline. Empty device and wireless directories mark a physical or a wireless interface; an
    // empty carrier leaves its file out.
    const fs::path dir = root / "sys/class/net" / name;
    fs::create_directories(dir);
    std::ofstream(dir / "type") << type << "\n";
    if (!carrier.empty()) std::ofstream(dir / "carrier") << carrier << "\n";
    if (device) fs::create_directories(dir / "device");
    if (wireless) fs::create_directories(dir / "wireless");
}

// From the cases, an interface is a wired port only when its type reads 1, it has a device
// directory and it has no wireless directory. It is linked only when carrier reads 1 and its name
// is in the given IPv4 set. One live port is enough, as eth1 after a dead eth0 shows.
TEST(LinuxWiredPort, IsAPhysicalNonWirelessEthernetInterface) {
    testing::TestEnv te;
    const fs::path root = te.root() / "linux";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> build;
        std::set<std::string> ipv4;
        sys::WiredPort expected;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, {}, {false, false}},
        {"wired with carrier and address",
         [](const fs::path& r) { addInterface(r, "enp3s0", "1", true, false, "1"); },
         {"enp3s0"},
         {true, true}},
        {"wired without carrier",
         [](const fs::path& r) { addInterface(r, "enp3s0", "1", true, false, "0"); },
         {"enp3s0"},
         {true, false}},
        {"wired with carrier but no IPv4",
         [](const fs::path& r) { addInterface(r, "enp3s0", "1", true, false, "1"); },
         {},
         {true, false}},
        {"only wireless, virtual and loopback",
         [](const fs::path& r) {
             addInterface(r, "wlp2s0", "1", true, true, "1");
             addInterface(r, "docker0", "1", false, false, "1");
             addInterface(r, "lo", "772", false, false, "1");
         },
         {"wlp2s0", "docker0", "lo"},
         {false, false}},
        {"a second wired port is live",
         [](const fs::path& r) {
             addInterface(r, "eth0", "1", true, false, "0");
             addInterface(r, "eth1", "1", true, false, "1");
         },
         {"eth1"},
         {true, true}},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty tree, so interfaces built for the previous case cannot
        // count.
        fs::remove_all(root);
        fs::create_directories(root);
        c.build(root);
        EXPECT_EQ(sys::linuxWiredPort(root, c.ipv4), c.expected) << c.name;
    }
}

TEST(LinuxWiredPort, TheLiveSystemListsItsLoopbackAddress) {
    // Reads the real machine's interfaces and expects the loopback to hold an IPv4 address there.
    EXPECT_TRUE(sys::interfacesWithIPv4().count("lo"));
}

// Removing the system_profiler marker makes the host look like it is not a Mac. Both checks then
// return defaults without running any tool, so profiles and networksetup are never called.
TEST_F(ManagedChecksTest, OnLinuxNothingIsEnrolledAndNoMacToolRuns) {
    fs::remove(env().config.hostRoot / "usr/sbin/system_profiler");
    EXPECT_EQ(ManagedChecks::mdmStatus(te.tools, env().config.hostRoot), sys::Enrollment{});
    EXPECT_EQ(ManagedChecks::ethernet(te.tools, env().config.hostRoot), sys::WiredPort{});
    EXPECT_TRUE(te.tools.calls().empty());
}

// A desktop whose newer settings pane is missing.
class OldDesktop : public testing::RecordingWorkspace {
public:
    // Records each pane asked for and reports the newer account pane as unavailable, so the
    // caller's fallback runs.
    bool openSettingsPane(const std::string& pane) override {
        panes.push_back(pane);
        return pane != "com.apple.systempreferences.AppleIDSettings";
    }
};

// Only findmy opens anything. It asks for the account settings pane first and, when that call
// returns false, the older account preference pane; it never falls back to opening a URL.
TEST_F(ManagedChecksTest, OpenFindMyGoesToTheAccountSettingsOrItsOlderPane) {
    ManagedChecks::open(env(), Item::model);
    ManagedChecks::open(env(), Item::ethernet);
    ManagedChecks::open(env(), Item::mdm);
    EXPECT_TRUE(te.workspace.panes.empty());
    ManagedChecks::open(env(), Item::findmy);
    EXPECT_EQ(te.workspace.panes, std::vector<std::string>{"com.apple.systempreferences.AppleIDSettings"});

    OldDesktop old;
    env().workspace = &old;
    ManagedChecks::open(env(), Item::findmy);
    EXPECT_EQ(old.panes, (std::vector<std::string>{"com.apple.systempreferences.AppleIDSettings",
                                                   "com.apple.preferences.AppleIDPrefPane"}));
    EXPECT_TRUE(old.urls.empty());
}

}  // namespace
}  // namespace velbrin::owner::test
