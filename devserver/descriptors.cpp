#include "descriptors.h"

#include <dirent.h>
#include <sys/resource.h>

namespace {

// Enough for the database, a lookup or two and a connection accepted in
// the same round.
constexpr rlim_t margin = 16;

// The entries of /proc/self/fd, less the one reading them.
rlim_t openDescriptors()
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return RLIM_INFINITY;
    rlim_t count = 0;
    while (const dirent *entry = ::readdir(dir))
        count += entry->d_name[0] != '.' ? 1 : 0;
    ::closedir(dir);
    return count - 1;
}

} // namespace

void raiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

bool descriptorsRunningLow()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    const rlim_t open = openDescriptors();
    return open == RLIM_INFINITY || open + margin >= limit.rlim_cur;
}
