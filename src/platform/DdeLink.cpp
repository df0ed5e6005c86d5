/*
 * Checks the names the bus mapping can carry and builds its names: application A gives the prefix
 * followed by A, and topic T gives "/T".
 */
#include "platform/DdeLink.h"

namespace kolt {

bool isDdeName(std::string_view name) {
    // Empty names and names over 64 characters are refused.
    if (name.empty() || name.size() > 64) return false;
    if (name.front() >= '0' && name.front() <= '9') return false;
    for (const char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string ddeBusName(std::string_view application) {
    return std::string(kDdeBusPrefix) + std::string(application);
}

std::string ddeObjectPath(std::string_view topic) {
    return "/" + std::string(topic);
}

}  // namespace kolt
