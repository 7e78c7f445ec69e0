/*
 * Decides, from what the kernel recorded for the socket, whether a connecting peer may control the
 * engine. Root always passes. Otherwise the peer's primary group or one of its supplementary
 * groups must equal the given group. groupId looks up that group's id by name.
 */
#include "peer_access.h"

#include <cerrno>
#include <grp.h>
#include <sys/socket.h>
#include <vector>

bool peerAllowed(qintptr descriptor, std::optional<gid_t> group)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof(credentials))
        return false;
    if (credentials.uid == 0)
        return true;
    if (!group)
        return false;
    if (credentials.gid == *group)
        return true;
    // Room for 64 groups at first. On ERANGE the code takes bytes as the size the kernel needs,
    // grows the vector to that plus one and tries again. After four attempts the peer is refused.
    std::vector<gid_t> groups(64);
    for (int attempt = 0; attempt < 4; ++attempt) {
        socklen_t bytes = socklen_t(groups.size() * sizeof(gid_t));
        if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERGROUPS, groups.data(), &bytes) == 0) {
            groups.resize(bytes / sizeof(gid_t));
            for (const gid_t member : groups)
                if (member == *group)
                    return true;
            return false;
        }
        if (errno != ERANGE)
            return false;
        groups.resize(bytes / sizeof(gid_t) + 1);
    }
    return false;
}

std::optional<gid_t> groupId(const char *name)
{
    group entry{};
    group *found = nullptr;
    std::vector<char> buffer(16 * 1024);
    if (::getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return found->gr_gid;
}
