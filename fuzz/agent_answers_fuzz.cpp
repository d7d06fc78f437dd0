// The agent's other answers (backup list, verify, install, mount,
// diagnostics, upgrade), read as the program reads them: an object, then the
// members each caller looks at. Backup items and upgrade reports must keep
// their value through their own encoding; every text must be UTF-8.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "sys/json_read.h"
#include "tenant/backup_item.h"
#include "update/os_upgrade.h"

namespace fuzz = velbrin::fuzz;
namespace json = velbrin::sys::json;
using velbrin::tenant::BackupItem;
using velbrin::update::OSUpgradeReport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto doc = json::parseObject(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!doc) return 0;
    fuzz::checkDocUtf8(*doc, "answer texts are UTF-8");

    // Command answers: ok / code / error / url.
    (void)json::boolIf(*doc, "ok");
    for (const char* key : {"code", "error", "url", "state", "target"}) fuzz::checkUtf8(json::stringIf(*doc, key), key);

    // The backup list.
    if (auto items = doc->find("items"); items != doc->end() && items->is_array()) {
        for (const auto& element : *items) {
            auto item = BackupItem::read(element);
            if (!item) continue;
            fuzz::checkUtf8(item->serial, "serial is UTF-8");
            fuzz::checkUtf8(item->shortName(), "short name is UTF-8");
            // The item's document gives its date to the second.
            auto again = BackupItem::read(item->toJson());
            BackupItem expected = *item;
            expected.latest = std::chrono::floor<std::chrono::seconds>(expected.latest);
            fuzz::check(again.has_value() && *again == expected, "backup item: decode(encode(x)) == x");
        }
    }

    // The macOS upgrade answer.
    const OSUpgradeReport report = OSUpgradeReport::fromJson(*doc);
    fuzz::checkUtf8(report.state, "upgrade state is UTF-8");
    fuzz::checkUtf8(report.target, "upgrade target is UTF-8");
    fuzz::checkUtf8(report.failure, "upgrade failure is UTF-8");
    return 0;
}
