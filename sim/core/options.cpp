/*
 * Parses "--name value", "--name=value" and bare "--flag" arguments into a map of values and a set
 * of flags; parse fills them once, and the getters only read back what it stored.
 */
#include "sim/core/options.h"

#include <cstdlib>

namespace velbrin::sim {

std::string Options::value(const std::string& name, const std::string& fallback) const {
    auto it = values.find(name);
    return it == values.end() ? fallback : it->second;
}

std::optional<double> Options::number(const std::string& name, std::string& problem) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    const char* text = it->second.c_str();
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // strtod must consume the whole text: "1.5x" stops at the x and "" consumes nothing, so both
    // are reported as problems.
    if (end == text || *end != '\0') {
        problem = "--" + name + " wants a number, not \"" + it->second + "\"";
        return std::nullopt;
    }
    return v;
}

// Stops at the first bad argument and returns what it gathered so far with error set; argv[0] is
// skipped.
Options Options::parse(int argc, char** argv, const std::set<std::string>& valued,
                       const std::set<std::string>& flagNames) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            o.error = "unexpected argument \"" + arg + "\"";
            return o;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--a=b=c" gives name "a" and value "b=c".
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // A flag written with "=value" is treated as a value option, or as unknown when the name
        // takes no value.
        if (flagNames.count(name) && !inlineValue) {
            o.flags.insert(name);
        } else if (valued.count(name)) {
            if (inlineValue) {
                o.values[name] = *inlineValue;
            } else if (i + 1 < argc) {
                // The next word is taken as the value even when it starts with "--"; a repeated
                // option keeps its last value.
                o.values[name] = argv[++i];
            } else {
                o.error = "--" + name + " needs a value";
                return o;
            }
        } else {
            o.error = "unknown option --" + name;
            return o;
        }
    }
    return o;
}

}  // namespace velbrin::sim
