#pragma once

#include <array>

// Address blocks of large networks in mainland China (the big carriers'
// well-known allocations). A short sample, enough for smart routing to send
// such addresses around the tunnel; not a complete list.
inline constexpr std::array cnRanges{
    "58.32.0.0/11",  "59.32.0.0/11",   "60.0.0.0/11",    "61.128.0.0/10",  "111.0.0.0/10",
    "112.0.0.0/10",  "117.128.0.0/10", "120.192.0.0/10", "123.112.0.0/12", "125.64.0.0/11",
    "180.96.0.0/11", "183.0.0.0/10",   "218.0.0.0/11",   "219.128.0.0/11", "220.160.0.0/11",
    "222.64.0.0/11", "223.64.0.0/10",  "240e::/20",      "2408:8000::/20", "2409:8000::/20",
};
