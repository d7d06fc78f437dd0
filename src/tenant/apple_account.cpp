/*
 * Finds the account ID from two preference plists in the user's Library/Preferences folder. The
 * account list is read first, and the information cache serves as the fallback.
 */
#include "sys/plist.h"
#include "tenant/tenant_model.h"

namespace velbrin::tenant {

std::optional<std::string> TenantModel::macAppleId(const Env& env) {
    const auto folder = env.files.homeDir() / "Library" / "Preferences";

    // The account list decides whenever it holds at least one account.
    if (auto doc = sys::plist::readFile(folder / "MobileMeAccounts.plist"); doc && doc->is_object()) {
        auto accounts = doc->find("Accounts");
        if (accounts != doc->end() && accounts->is_array() && !accounts->empty()) {
            bool allDictionaries = true;
            for (const auto& a : *accounts) allDictionaries = allDictionaries && a.is_object();
            // A non-empty list whose entries are all dictionaries decides the result: the first
            // entry's AccountID, or an empty string when that entry has none. Any other list falls
            // through to the cache.
            if (allDictionaries) {
                const auto& first = accounts->front();
                auto id = first.find("AccountID");
                if (id != first.end() && id->is_string()) return id->get<std::string>();
                return std::string();
            }
        }
    }

    if (auto doc = sys::plist::readFile(folder / "com.apple.appleaccount.informationcache.plist");
        doc && doc->is_object()) {
        auto signedIn = doc->find("AAIsAccountSignedIn");
        if (signedIn != doc->end() && signedIn->is_boolean()) {
            // A true flag yields an empty string, which keeps a signed-in account with no readable
            // ID apart from none.
            if (signedIn->get<bool>()) return std::string();
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace velbrin::tenant
