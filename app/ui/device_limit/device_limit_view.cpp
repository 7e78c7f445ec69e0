/*
 * Drives the device-limit page. It turns the devices list into tiles, marks the local device and
 * the one being removed, and releases the limit notice once the list fits again. Any change of
 * devices, local id, limit or language rebuilds the tiles and emits changed. The _run counter,
 * raised by open() and close(), voids deferred releases and removal results from before. One
 * removal runs at a time; while it runs, remove, removeOldest and signOut do nothing.
 */
#include "ui/device_limit/device_limit_view.h"

#include "state/account_providers.h"
#include "state/app_providers.h"
#include "state/app_text_holder.h"
#include "state/auth_provider.h"
#include "state/local_device_id.h"
#include "ui/account/device_text.h"
#include "ui/device_limit/device_tiles.h"
#include "util/display_text.h"

#include <QPointer>
#include <QTimer>

DeviceLimitView::DeviceLimitView(Providers *providers, QObject *parent)
    : QObject(parent)
    , _providers(providers)
{
    connect(providers->devicesProvider(), &DevicesNotifier::changed, this,
            &DeviceLimitView::_onDevices);
    connect(providers->localDeviceIdProvider(), &LocalDeviceIdHolder::changed, this,
            &DeviceLimitView::_rebuild);
    connect(providers->deviceLimitProvider(), &DeviceLimitHolder::changed, this,
            &DeviceLimitView::_rebuild);
    connect(providers->appTextProvider(), &AppTextHolder::changed, this,
            &DeviceLimitView::_rebuild);
    _rebuild();
}

void DeviceLimitView::open()
{
    // Raising the run drops what is still pending from an earlier opening, and a reset of
    // _removing brings the controls back at once.
    ++_run;
    _open = true;
    // Only a list that arrives after opening counts, so a list held from before cannot release the
    // notice early.
    _listLoaded = false;
    _removing.reset();
    DevicesNotifier *devices = _providers->devicesProvider();
    // A refresh already under way is not started again.
    if (!devices->state().isLoading())
        devices->refresh();
    _rebuild();
}

void DeviceLimitView::close()
{
    ++_run;
    _open = false;
}

QString DeviceLimitView::message() const
{
    const auto &limit = _providers->deviceLimitProvider()->state();
    // Without a limit the message reads 0 devices.
    const qint64 maxDevices = limit ? limit->maxDevices : 0;
    return _providers->appTextProvider()
        ->state()
        .pick(QStringLiteral("你的套餐最多 %1 台设备，请移除一台以继续。"),
              QStringLiteral("Your plan allows up to %1 devices. Remove one to continue."))
        .arg(maxDevices);
}

bool DeviceLimitView::loading() const
{
    // Loading only while no list is held at all; a refresh over a known list keeps showing it.
    return !_providers->devicesProvider()->state().value().has_value();
}

void DeviceLimitView::_onDevices()
{
    // Only a finished load counts: a loading or error state that still carries the old list does
    // not.
    if (_open &&
        _providers->devicesProvider()->state().kind() == AsyncValue<QList<Device>>::Kind::data)
        _listLoaded = true;
    _rebuild();
}

bool DeviceLimitView::_withinLimit() const
{
    const auto &limit = _providers->deviceLimitProvider()->state();
    const auto &list = _providers->devicesProvider()->state().value();
    // With a limit of 3, a list of 3 is within it and a list of 4 is not.
    return _open && _listLoaded && limit && list && list->size() <= limit->maxDevices;
}

QString DeviceLimitView::_localId() const
{
    return _providers->localDeviceIdProvider()->state().value().value_or(QString());
}

void DeviceLimitView::_rebuild()
{
    const QList<Device> list =
        _providers->devicesProvider()->state().value().value_or(QList<Device>());
    const QString localId = _localId();
    const AppLang lang = _providers->appTextProvider()->state().lang();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<DeviceTile> tiles;
    for (const Device &device : list) {
        tiles.append({device.uuid, withoutControls(DeviceText::displayName(device)),
                      DeviceTiles::statusLine(device, now, lang), device.online,
                      DeviceTiles::platformIcon(device.platformKind()), device.uuid == localId,
                      _removing == device.uuid});
    }
    _devices.setTiles(std::move(tiles));
    // Whether leastRecentlyUsed, given the local id, finds a device to offer for removal.
    _hasOthers = DeviceTiles::leastRecentlyUsed(list, localId).has_value();
    emit changed();

    // Back within the limit: clear the notice once this round has been drawn.
    if (_withinLimit()) {
        // The run is captured and the condition checked again, so a close, a reopening or a list
        // that grew in between cancels the release.
        QTimer::singleShot(0, this, [this, run = _run] {
            if (_run == run && _withinLimit())
                _providers->deviceLimitProvider()->release();
        });
    }
}

void DeviceLimitView::remove(const QString &uuid)
{
    // The local device is never removed, and no second removal starts while one runs.
    if (!_removing && uuid != _localId())
        _remove(uuid);
}

void DeviceLimitView::removeOldest()
{
    if (_removing)
        return;
    const QList<Device> list =
        _providers->devicesProvider()->state().value().value_or(QList<Device>());
    // Does nothing when no device is found.
    if (const auto oldest = DeviceTiles::leastRecentlyUsed(list, _localId()))
        _remove(*oldest);
}

QCoro::Task<> DeviceLimitView::_remove(QString uuid)
{
    _removing = uuid;
    _rebuild();
    // The view may be destroyed while the removal is awaited; self is checked before any member is
    // touched again.
    QPointer<DeviceLimitView> self(this);
    const quint64 run = _run;
    try {
        co_await _providers->devicesProvider()->remove(uuid);
    } catch (...) {
        // Nothing is shown: the list stays and the controls come back.
    }
    // After close or open, that run owns _removing and the tiles, so this result is dropped.
    if (!self || self->_run != run)
        co_return;
    _removing.reset();
    _rebuild();
}

void DeviceLimitView::signOut()
{
    if (!_removing)
        _signOut();
}

QCoro::Task<> DeviceLimitView::_signOut()
{
    // The notice is cleared before the logout, so it is gone even when the logout fails.
    _providers->deviceLimitProvider()->set(std::nullopt);
    try {
        co_await _providers->authProvider()->logout();
    } catch (...) {
        // A keychain that cannot forget the tokens leaves the user signed in.
    }
}
