/*
 * Holds the statistics page's selected device, signalling only on real change.
 */
#include "state/stats_device_holder.h"

void StatsDeviceHolder::set(std::optional<QString> device)
{
    if (device == _device)
        return;
    _device = std::move(device);
    emit changed();
}
