#pragma once

#include <QtGlobal>

namespace SignalBars {

// Lit bars of three for a latency: 3 below 40 ms, 2 below 90 ms, 1 from
// there on, and none for a latency that is not known (below 1 ms: never
// measured, or the probe failed).
int lit(qint64 ms);

} // namespace SignalBars
