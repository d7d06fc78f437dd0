#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velbrin::sys {

// The per-user key-value store that survives restarts (text and list-of-text
// values), kept as one JSON object in a file and rewritten atomically on every
// change. A file that is missing or unreadable counts as empty; a value of the
// wrong type reads as absent.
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
    void save() const;

    std::filesystem::path file_;
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace velbrin::sys
