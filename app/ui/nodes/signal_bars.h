#pragma once

#include <QtGlobal>

namespace SignalBars {

// Lit bars of three for a latency: 3 below 40 ms (an unknown latency of 0
// too), 2 below 90 ms, 1 from there on.
int lit(qint64 ms);

} // namespace SignalBars
