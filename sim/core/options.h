#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velbrin::sim {

// A small "--name value" / "--flag" command line.
struct Options {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::optional<std::string> error;

    [[nodiscard]] std::string value(const std::string& name, const std::string& fallback) const;
    [[nodiscard]] bool has(const std::string& flag) const { return flags.count(flag) > 0; }
    // A whole number or decimal; none when absent; an error text when malformed.
    [[nodiscard]] std::optional<double> number(const std::string& name, std::string& problem) const;

    static Options parse(int argc, char** argv, const std::set<std::string>& valued,
                         const std::set<std::string>& flagNames);
};

}  // namespace velbrin::sim
