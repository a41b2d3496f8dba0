/*
 * Picks a user base folder from an absolute XDG variable, else from the home folder taken from
 * HOME or the password entry.
 */
#include "platform/services/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string XdgBaseFolder(const char* variable, const char* underHome) {
    std::string base;
    const char* given = std::getenv(variable);
    // A relative or empty value is ignored and the home folder is used.
    if (given != nullptr && given[0] == '/') {
        base = given;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            const passwd* user = getpwuid(getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] == '\0') return {};
        base = std::string(home) + "/" + underHome;
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}
