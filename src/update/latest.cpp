#include "update/latest.h"

#include <functional>
#include <vector>

#include "sys/json_read.h"
#include "sys/text_lines.h"
#include "sys/utf8.h"

namespace velbrin::update {

namespace json = sys::json;

namespace {

bool isVersionSign(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '+' ||
           c == '-';
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<Latest> decodeLatest(std::string_view body) {
    return json::decode<Latest>(body, std::function<Latest(const json::Json&)>([](const json::Json& doc) {
                                    return Latest{
                                        .version = json::requiredString(doc, "version"),
                                        .pkg = json::optionalString(doc, "pkg"),
                                        .pkgSha256 = json::optionalString(doc, "pkgSha256"),
                                    };
                                }));
}

bool isValidVersion(std::string_view version) {
    if (version.empty()) return false;
    for (char c : version) {
        if (!isVersionSign(c)) return false;
    }
    return true;
}

std::optional<std::string> packageFileName(const std::string& version) {
    // No separator, no blank, no NUL can pass, and with the prefix the name is
    // never "." or "..".
    if (!isValidVersion(version)) return std::nullopt;
    return "Velbrin-" + version + ".pkg";
}

bool signatureAccepted(std::string_view toolOutput, std::string_view installerIdentity) {
    if (installerIdentity.empty()) return false;
    // Output that is not clean UTF-8 counts as no output. The tool runner
    // mends bad bytes into U+FFFD, which the package tool never prints itself.
    if (!sys::isValidUtf8(toolOutput) || toolOutput.find("\xEF\xBF\xBD") != std::string_view::npos) return false;

    // The tool prints `Package "<file name>":`, then its status lines, then
    // the certificate chain from the signer's own certificate (1.) up to the
    // root. The file name carries the feed's version, so the first line is
    // never read: the notarization must be one of the status lines and the
    // identity the first certificate of the chain.
    const auto lines = sys::splitLines(toolOutput);
    if (lines.empty() || !startsWith(lines.front(), "Package ")) return false;
    bool notarized = false;
    std::size_t i = 1;
    for (; i < lines.size(); ++i) {
        const auto line = sys::trimmed(lines[i]);
        if (line == "Certificate Chain:") break;
        if (startsWith(line, "Notarization: trusted")) notarized = true;
    }
    if (!notarized) return false;
    for (++i; i < lines.size(); ++i) {
        const auto line = sys::trimmed(lines[i]);
        if (line.empty()) continue;
        return startsWith(line, "1. ") && line.substr(3) == installerIdentity;
    }
    return false;
}

}  // namespace velbrin::update
