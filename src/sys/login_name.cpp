#include "sys/login_name.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace velbrin::sys {

std::string loginName() {
    // The account database names the user; $USER only stands in where it cannot.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

}  // namespace velbrin::sys
