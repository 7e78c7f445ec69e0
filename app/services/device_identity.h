#pragma once

#include "services/device_meta.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

class SecureStorage;

// This installation's device id (kept in the secure storage across launches
// and sign-outs) and its self-description. Neither operation fails: when the
// storage cannot be read or written the id holds for this run only.
class DeviceIdentity : public QObject {
    Q_OBJECT
public:
    DeviceIdentity(SecureStorage *storage, QString hostName, QString packageVersion,
                   QObject *parent = nullptr);

    QCoro::Task<QString> deviceId();
    QCoro::Task<DeviceMeta> meta();

    // "Mac", or "Mac·" and the trimmed host name cut to 8 characters.
    static QString _name(const QString &hostName);
    // "v" + the package version, or "" when it is unknown.
    static QString _clientVersion(const QString &packageVersion);

private:
    SecureStorage *_storage;
    QString _hostName;
    QString _packageVersion;
    std::optional<QString> _cachedId;
    std::optional<DeviceMeta> _cachedMeta;
};
