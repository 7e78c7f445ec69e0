/*
 * Maps a latency to lit bars; 40 ms already gives two bars, 90 ms one.
 */
#include "ui/nodes/signal_bars.h"

int SignalBars::lit(qint64 ms)
{
    if (ms < 1)
        return 0;
    if (ms < 40)
        return 3;
    if (ms < 90)
        return 2;
    return 1;
}
