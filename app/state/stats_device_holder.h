#pragma once

#include <QObject>
#include <QString>
#include <optional>

// The device whose usage the statistics page shows: a device uuid, or
// nothing for all devices. Not stored: every start shows all devices.
class StatsDeviceHolder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QString> &state() const { return _device; }
    void set(std::optional<QString> device);

signals:
    void changed();

private:
    std::optional<QString> _device;
};
