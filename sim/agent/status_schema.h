#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velbrin::sim::agent {

// Checks a document against the shapes the program decodes: every required
// key present, every present key of the right JSON type (null counts as absent
// for optional keys), every date an internet date-time. Returns one line per
// problem, e.g. "rental.violations[0].id: missing"; empty when the document is
// sound. Unknown keys are allowed, as the program ignores them.
std::vector<std::string> checkStatus(const nlohmann::json& status);
std::vector<std::string> checkUpgrade(const nlohmann::json& upgrade);
std::vector<std::string> checkBackupList(const nlohmann::json& items);

}  // namespace velbrin::sim::agent
