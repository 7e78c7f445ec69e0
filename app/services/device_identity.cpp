/*
 * Provides the device id and the self-description built from it, caching both in members.
 * deviceId() tries the cache, then the secure storage, and otherwise generates a UUID and tries to
 * store it. Storage errors only narrow the id's life to this run. meta() awaits deviceId() and
 * combines the id with the host-derived name, the platform and the version.
 */
#include "services/device_identity.h"

#include "platform/secure_storage.h"

#include <QPointer>
#include <QUuid>

namespace {

const QString deviceIdKey = QStringLiteral("velquin_device_id");

// QUuid draws version-4 ids from the system's secure random source.
QString newDeviceId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

} // namespace

DeviceIdentity::DeviceIdentity(SecureStorage *storage, QString hostName, QString packageVersion,
                               QObject *parent)
    : QObject(parent)
    , _storage(storage)
    , _hostName(std::move(hostName))
    , _packageVersion(std::move(packageVersion))
{
}

// Members are returned as copies: QCoro's co_return moves from any lvalue.

QCoro::Task<QString> DeviceIdentity::deviceId()
{
    if (_cachedId)
        co_return QString(*_cachedId);
    QPointer<DeviceIdentity> self(this);
    // Kept in a local so the write after the read does not go through a member.
    SecureStorage *storage = _storage;
    std::optional<QString> stored;
    bool readable = true;
    try {
        stored = co_await storage->read(deviceIdKey);
    } catch (const SecureStorageError &) {
        readable = false;
    }
    if (!self)
        co_return stored && !stored->isEmpty() ? *stored : newDeviceId();
    if (!readable) {
        // With unreadable storage each object generates one id and reuses it on later calls
        // instead of making a new one each time.
        if (!_cachedId)
            _cachedId = newDeviceId();
        co_return QString(*_cachedId);
    }
    if (stored && !stored->isEmpty()) {
        _cachedId = stored;
        co_return *stored;
    }
    const QString id = newDeviceId();
    try {
        co_await storage->write(deviceIdKey, id);
    } catch (const SecureStorageError &) {
        // The id then holds for this run only.
    }
    if (self)
        self->_cachedId = id;
    co_return id;
}

QCoro::Task<DeviceMeta> DeviceIdentity::meta()
{
    if (_cachedMeta)
        co_return DeviceMeta(*_cachedMeta);
    QPointer<DeviceIdentity> self(this);
    const QString id = co_await deviceId();
    if (!self)
        co_return DeviceMeta{};
    _cachedMeta =
        DeviceMeta{id, _name(_hostName), QStringLiteral("macos"), _clientVersion(_packageVersion)};
    co_return DeviceMeta(*_cachedMeta);
}

QString DeviceIdentity::_name(const QString &hostName)
{
    const QString shortName = hostName.trimmed().left(8);
    if (shortName.isEmpty())
        return QStringLiteral("Mac");
    return QStringLiteral("Mac\u00B7") + shortName;
}

QString DeviceIdentity::_clientVersion(const QString &packageVersion)
{
    return packageVersion.isEmpty() ? QString() : QStringLiteral("v") + packageVersion;
}
