// Feeds arbitrary bytes to the JSON reading helpers and the date rule: no
// crash, no hang, no exception may come out; a date read without a fraction
// reads back equal once written; repaired text is UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "sys/iso8601.h"
#include "sys/json_read.h"
#include "sys/utf8.h"

namespace json = velbrin::sys::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)velbrin::sys::decodeDate(text);
    if (auto t = velbrin::sys::parseInternetDateTime(text, false))
        velbrin::fuzz::check(velbrin::sys::parseInternetDateTime(velbrin::sys::formatInternetDateTime(*t), false) == t,
                             "date: decode(encode(x)) == x");
    velbrin::fuzz::checkUtf8(velbrin::sys::repairUtf8(text), "repaired text is UTF-8");
    auto doc = json::parseObject(text);
    if (doc) {
        (void)json::decode<int>(*doc, [](const json::Json& o) {
            (void)json::optionalString(o, "a");
            (void)json::optionalInt(o, "b");
            (void)json::optionalDouble(o, "c");
            (void)json::optionalDate(o, "d");
            if (const auto* arr = json::optionalArray(o, "e"))
                for (const auto& v : *arr) (void)json::asInt(v, "e[]");
            return 0;
        });
        (void)json::stringIf(*doc, "a");
        (void)json::intIf(*doc, "b");
    }
    return 0;
}
