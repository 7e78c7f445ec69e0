#pragma once

#include <QtGlobal>
#include <optional>
#include <sys/types.h>

// Who may control the engine: root, and any process that is a member of the
// service's group at the moment it connects (its primary or supplementary
// groups, as the kernel recorded them for the connection: SO_PEERCRED and
// SO_PEERGROUPS). Read from the socket, never from what the peer says.
bool peerAllowed(qintptr descriptor, std::optional<gid_t> group);

// The id of the named group, or nothing when there is no such group.
std::optional<gid_t> groupId(const char *name);
