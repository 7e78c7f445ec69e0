/*
 * Reads and raises the soft limit on open file descriptors.
 */
#include "platform/open_file_limit.h"

#include <sys/resource.h>

#ifdef Q_OS_MACOS
#include <algorithm>
#include <climits>
#endif

qint64 openFileLimit()
{
    rlimit limit{};
    // A failed getrlimit or an infinite limit both report -1.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return qint64(limit.rlim_cur);
}

qint64 raiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    rlim_t wanted = limit.rlim_max;
#ifdef Q_OS_MACOS
    // On macOS the raise stops at OPEN_MAX.
    wanted = std::min<rlim_t>(wanted, OPEN_MAX);
#endif
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = wanted;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // The limit is read again, so the result shows what the limit actually became.
    return openFileLimit();
}
