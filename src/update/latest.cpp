#include "update/latest.h"

#include <functional>

#include "sys/json_read.h"
#include "sys/utf8.h"

namespace velbrin::update {

namespace json = sys::json;

std::optional<Latest> decodeLatest(std::string_view body) {
    return json::decode<Latest>(body, std::function<Latest(const json::Json&)>([](const json::Json& doc) {
                                    return Latest{
                                        .version = json::requiredString(doc, "version"),
                                        .pkg = json::optionalString(doc, "pkg"),
                                        .pkgSha256 = json::optionalString(doc, "pkgSha256"),
                                    };
                                }));
}

std::optional<std::string> packageFileName(const std::string& version) {
    if (version.find('/') != std::string::npos || version.find("..") != std::string::npos ||
        version.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return "Velbrin-" + version + ".pkg";
}

bool signatureAccepted(std::string_view toolOutput, std::string_view installerIdentity) {
    if (installerIdentity.empty()) return false;
    // Output that is not clean UTF-8 counts as no output. The tool runner
    // mends bad bytes into U+FFFD, which the package tool never prints itself.
    if (!sys::isValidUtf8(toolOutput) || toolOutput.find("\xEF\xBF\xBD") != std::string_view::npos) return false;
    return toolOutput.find(installerIdentity) != std::string_view::npos &&
           toolOutput.find("Notarization: trusted") != std::string_view::npos;
}

}  // namespace velbrin::update
