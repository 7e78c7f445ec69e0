#pragma once

#include <QtGlobal>
#include <optional>

// The effective user of the process at the other end of a connected local
// (Unix domain) socket, as the kernel recorded it; nothing when it cannot
// be read.
std::optional<uint> localPeerUser(qintptr descriptor);

// Whether that user is this process's effective user.
bool isOwnUser(qintptr descriptor);
