#include "sys/defaults.h"

#include <cstdlib>

#include "sys/files.h"

namespace velbrin::sys {

Defaults::Defaults(std::filesystem::path file) : file_(std::move(file)) {
    if (file_.empty()) return;
    auto text = Files::read(file_, 8u << 20);
    if (!text) return;
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_object()) values_ = std::move(parsed);
}

std::filesystem::path Defaults::standardFile(const std::filesystem::path& home) {
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && std::filesystem::path(x).is_absolute()) {
        base = x;
    } else {
        base = home / ".config";
    }
    return base / "velbrin" / "defaults.json";
}

std::optional<nlohmann::json> Defaults::value(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

std::optional<std::string> Defaults::string(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::vector<std::string>> Defaults::stringList(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& v : *it) {
        if (!v.is_string()) return std::nullopt;
        out.push_back(v.get<std::string>());
    }
    return out;
}

void Defaults::setString(const std::string& key, const std::string& value) { setValue(key, value); }

void Defaults::setStringList(const std::string& key, const std::vector<std::string>& value) { setValue(key, value); }

void Defaults::setValue(const std::string& key, nlohmann::json value) {
    values_[key] = std::move(value);
    save();
}

void Defaults::remove(const std::string& key) {
    if (values_.erase(key) > 0) save();
}

void Defaults::save() const {
    if (file_.empty()) return;
    // Invalid UTF-8 in a value is replaced rather than failing the whole store.
    (void)Files::writeAtomically(file_, values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace velbrin::sys
