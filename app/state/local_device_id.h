#pragma once

#include "state/async_holder.h"

#include <QString>

class DeviceIdentity;

// This installation's device id, read once from the device identity.
class LocalDeviceIdHolder : public AsyncHolder<QString> {
public:
    explicit LocalDeviceIdHolder(DeviceIdentity *identity, QObject *parent = nullptr);
};
