/*
 * Reads the user of a local socket's peer, through SO_PEERCRED on Linux and getpeereid elsewhere,
 * and compares it with this process's effective user.
 */
#include "platform/local_peer.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

std::optional<uint> localPeerUser(qintptr descriptor)
{
#ifdef Q_OS_LINUX
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    // A returned size other than the full struct counts as failure.
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof(credentials))
        return std::nullopt;
    return uint(credentials.uid);
#else
    uid_t user = 0;
    gid_t group = 0;
    if (::getpeereid(int(descriptor), &user, &group) != 0)
        return std::nullopt;
    return uint(user);
#endif
}

bool isOwnUser(qintptr descriptor)
{
    // An unreadable peer gives nullopt, which equals no uid, so the result is false.
    return localPeerUser(descriptor) == uint(::geteuid());
}
