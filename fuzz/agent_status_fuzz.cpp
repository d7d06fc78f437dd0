// The agent's status document: no crash, every text UTF-8, and a decoded
// record encodes to a document that decodes to an equal record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "tenant/agent_status.h"

using velbrin::tenant::AgentStatus;
namespace fuzz = velbrin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto status = AgentStatus::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!status) return 0;
    const nlohmann::json encoded = status->toJson();
    fuzz::checkDocUtf8(encoded, "status texts are UTF-8");
    auto again = AgentStatus::decode(encoded.dump());
    fuzz::check(again.has_value(), "an encoded status decodes");
    fuzz::check(*again == *status, "decode(encode(x)) == x");
    return 0;
}
