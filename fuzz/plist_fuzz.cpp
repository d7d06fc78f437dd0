// Property lists, XML and binary: no crash, and every key and string of the
// document read from them is UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "sys/plist.h"

namespace fuzz = velbrin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto doc = velbrin::sys::plist::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (doc) {
        fuzz::checkDocUtf8(*doc, "plist texts are UTF-8");
        (void)doc->dump();
    }
    return 0;
}
