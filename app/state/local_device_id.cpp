/*
 * Starts one asynchronous read of the device id at construction, through the inherited _load.
 */
#include "state/local_device_id.h"

#include "services/device_identity.h"

LocalDeviceIdHolder::LocalDeviceIdHolder(DeviceIdentity *identity, QObject *parent)
    : AsyncHolder(parent)
{
    _load([identity] { return identity->deviceId(); });
}
