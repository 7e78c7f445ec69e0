/*
 * Backs the statistics page. open and close keep a page count, and while it is positive _usage
 * holds a usage holder for StatsView::days days and the chosen device. Every derived property is
 * computed on demand from points(), the app text and the device list. So a single changed signal
 * covers them all, and changes to the holder, the device choice, auth and the text all forward to
 * it.
 */
#include "ui/stats/stats_view.h"

#include "l10n/app_text.h"
#include "state/account_providers.h"
#include "state/app_providers.h"
#include "state/app_text_holder.h"
#include "state/auth_provider.h"
#include "state/stats_device_holder.h"

#include <QPointer>

namespace {

QList<Device> devicesOf(DevicesNotifier *devices)
{
    // An empty list while the device list has no value yet.
    return devices->state().value().value_or(QList<Device>{});
}

// A device's menu label: its name, else its platform text; "" when both are empty.
QString labelOf(const Device &device)
{
    return device.name.isEmpty() ? device.platform : device.name;
}

} // namespace

StatsView::StatsView(Providers *providers, QObject *parent)
    : QObject(parent)
    , _providers(providers)
{
    connect(providers->appTextProvider(), &AppTextHolder::changed, this, &StatsView::changed);
    connect(providers->authProvider(), &AuthNotifier::changed, this, &StatsView::changed);
    connect(providers->devicesProvider(), &DevicesNotifier::changed, this, &StatsView::changed);
    connect(providers->statsDeviceProvider(), &StatsDeviceHolder::changed, this, [this] {
        // A new device choice fetches a new series only while a page is open; otherwise the next
        // open picks it up.
        if (_openPages > 0)
            _watchUsage();
        emit changed();
    });
}

StatsView::~StatsView() = default;

void StatsView::open()
{
    if (++_openPages == 1)
        _watchUsage();
}

void StatsView::close()
{
    // An unbalanced close at zero is ignored, and only the last close releases the series.
    if (_openPages == 0 || --_openPages > 0)
        return;
    _usage.reset();
    emit changed();
}

void StatsView::_watchUsage()
{
    _usage = _providers->usageProvider(days, _providers->statsDeviceProvider()->state());
    // UniqueConnection keeps the signal from being connected twice when the provider hands back a
    // holder that is already connected.
    connect(_usage.get(), &UsageHolder::changed, this, &StatsView::changed, Qt::UniqueConnection);
    emit changed();
}

bool StatsView::loading() const
{
    return _providers->authProvider()->state().loading || (_usage && _usage->state().isLoading());
}

bool StatsView::failed() const
{
    // A failure is reported only once loading is over, so the spinner and the retry offer never
    // show together.
    return !loading() && _usage && _usage->state().hasError();
}

QList<UsagePoint> StatsView::points() const
{
    if (!_usage || _usage->state().kind() != AsyncValue<QList<UsagePoint>>::Kind::data)
        return {};
    return *_usage->state().value();
}

QList<PeriodCard> StatsView::periods() const
{
    return UsageFigures::periodCards(points(), _providers->appTextProvider()->state());
}

QList<qreal> StatsView::chartValues() const
{
    QList<qreal> values;
    // Takes the last 14 points, or all of them when there are fewer: 30 points give indices 16 to
    // 29, and 5 points give all five.
    for (const UsagePoint &point : points().last(std::min<qsizetype>(chartPoints, points().size())))
        values.append(point.gbTotal());
    return values;
}

QStringList StatsView::chartLabels() const
{
    QStringList labels;
    for (const UsagePoint &point : points().last(std::min<qsizetype>(chartPoints, points().size())))
        labels.append(point.date);
    return labels;
}

QString StatsView::chartSummary() const
{
    double total = 0;
    // Sums the charted gigabytes and prints one decimal; for example, 1.24 and 2.3 give 3.5 GB.
    for (qreal value : chartValues())
        total += value;
    const AppText &text = _providers->appTextProvider()->state();
    return text.pick(QStringLiteral("最近两周流量"), QStringLiteral("Last 2 weeks")) +
           QStringLiteral(": ") + QString::number(total, 'f', 1) + QStringLiteral(" GB");
}

QString StatsView::_allDevices() const
{
    return _providers->appTextProvider()->state().pick(QStringLiteral("全部设备"),
                                                       QStringLiteral("All devices"));
}

QString StatsView::deviceLabel() const
{
    const int index = deviceIndex();
    // A chosen device that is no longer listed (-1) reads as all devices, the same as index 0.
    return index > 0 ? deviceChoices().at(index) : _allDevices();
}

QStringList StatsView::deviceChoices() const
{
    QStringList choices{_allDevices()};
    for (const Device &device : devicesOf(_providers->devicesProvider())) {
        const QString label = labelOf(device);
        // A nameless device shows the all-devices text instead of a blank row, which keeps entry
        // i+1 aligned with device i.
        choices.append(label.isEmpty() ? _allDevices() : label);
    }
    return choices;
}

int StatsView::deviceIndex() const
{
    const std::optional<QString> &chosen = _providers->statsDeviceProvider()->state();
    if (!chosen)
        return 0;
    const QList<Device> devices = devicesOf(_providers->devicesProvider());
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (devices.at(i).uuid == *chosen)
            return int(i) + 1;
    }
    return -1;
}

void StatsView::chooseDevice(int index)
{
    const QList<Device> devices = devicesOf(_providers->devicesProvider());
    if (index == 0)
        _providers->statsDeviceProvider()->set(std::nullopt);
    else if (index > 0 && index <= devices.size())
        _providers->statsDeviceProvider()->set(devices.at(index - 1).uuid);
}

void StatsView::refresh()
{
    if (!_refreshing)
        _refresh();
}

QCoro::Task<> StatsView::_refresh()
{
    _refreshing = true;
    emit refreshingChanged();
    // The series is invalidated first, and refreshing is cleared only after the account summary's
    // refresh has finished.
    if (_usage)
        _usage->invalidate();
    QPointer<StatsView> self(this);
    co_await _providers->meProvider()->refresh();
    if (!self)
        co_return;
    self->_refreshing = false;
    emit self->refreshingChanged();
}
