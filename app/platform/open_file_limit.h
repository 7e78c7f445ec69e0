#pragma once

#include <QtGlobal>

// The soft limit on open files (sockets included) of this process; -1 when
// it cannot be read or there is none.
qint64 openFileLimit();

// Raises the soft limit on open files to the hard limit (on macOS at most
// OPEN_MAX, which setrlimit does not accept more than), so probing a large
// catalogue finds descriptors to spare. Yields the soft limit in force
// afterwards, as openFileLimit() reads it. Never fails: a refusal leaves the
// limit as it was.
qint64 raiseOpenFileLimit();
