#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velbrin::sys {

// The per-user key-value store that survives restarts, kept as one JSON
// object in a file. Several processes may share the file (the tray and
// `velbrin --status`): a read sees the file as it is now, and a change is made
// under a file lock to the file's current content, so each process changes
// only the keys it writes.
//
// Only the program's own keys are read from the file, each with its type
// ("machineName": text, "notifiedViolations": list of text); anything else is
// dropped, however large or deeply nested, and the other keys are kept. A
// file that is missing, too large or not a JSON object counts as empty. A
// value of the wrong type reads as absent.
class Defaults {
public:
    // An empty path keeps values in memory only.
    explicit Defaults(std::filesystem::path file = {});

    // $XDG_CONFIG_HOME/velbrin/defaults.json (or ~/.config/...).
    static std::filesystem::path standardFile(const std::filesystem::path& home);

    [[nodiscard]] std::optional<std::string> string(const std::string& key) const;
    [[nodiscard]] std::optional<std::vector<std::string>> stringList(const std::string& key) const;
    [[nodiscard]] std::optional<nlohmann::json> value(const std::string& key) const;

    void setString(const std::string& key, const std::string& value);
    void setStringList(const std::string& key, const std::vector<std::string>& value);
    void setValue(const std::string& key, nlohmann::json value);
    void remove(const std::string& key);

private:
    // Which version of the file was read: every write replaces the file, so
    // a new one has another inode, and an edit in place another time or size.
    struct Stamp {
        unsigned long long device = 0, inode = 0, size = 0;
        long long modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    [[nodiscard]] std::optional<Stamp> stamp() const;
    // Reads the file again when it is not the one read last.
    void refresh() const;
    void change(const std::string& key, std::optional<nlohmann::json> value);

    std::filesystem::path file_;
    mutable nlohmann::json values_ = nlohmann::json::object();
    mutable bool loaded_ = false;
    mutable std::optional<Stamp> read_;  // none: the file was absent
};

// The program's keys and types out of a defaults file's text: a member whose
// name or type is not ours is left out, as is everything after a syntax error.
[[nodiscard]] nlohmann::json readDefaults(std::string_view text);

}  // namespace velbrin::sys
