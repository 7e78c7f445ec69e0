#pragma once

#include "ui/stats/usage_figures.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class Providers;
class UsageHolder;

// What the statistics page shows: the period cards and the two-week chart of
// the chosen device's daily usage (the last 30 points), and the device
// choice. A page calls open() when it comes on screen and close() when it
// goes: the usage series is held (and fetched) only while a page is open.
// A failed request shows as failed, never as figures; refresh() tries again.
// Never throws.
class StatsView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through app.stats")
    // The auth state or the series is loading: the page shows a spinner.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The series could not be fetched: the page offers to try again.
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // A pull-to-refresh is running.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QList<PeriodCard> periods READ periods NOTIFY changed)
    // GB per point and the month/day source dates of the last 14 points.
    Q_PROPERTY(QList<qreal> chartValues READ chartValues NOTIFY changed)
    Q_PROPERTY(QStringList chartLabels READ chartLabels NOTIFY changed)
    // The chart for a screen reader: its period and total.
    Q_PROPERTY(QString chartSummary READ chartSummary NOTIFY changed)
    // What the device button reads, and the menu: all devices, then each device.
    Q_PROPERTY(QString deviceLabel READ deviceLabel NOTIFY changed)
    Q_PROPERTY(QStringList deviceChoices READ deviceChoices NOTIFY changed)
    Q_PROPERTY(int deviceIndex READ deviceIndex NOTIFY changed)

public:
    static constexpr int days = 30;
    static constexpr int chartPoints = 14;

    explicit StatsView(Providers *providers, QObject *parent = nullptr);
    ~StatsView() override;

    bool loading() const;
    bool failed() const;
    bool refreshing() const { return _refreshing; }
    // The points shown: none while loading or after a failure.
    QList<UsagePoint> points() const;
    QList<PeriodCard> periods() const;
    QList<qreal> chartValues() const;
    QStringList chartLabels() const;
    QString chartSummary() const;
    QString deviceLabel() const;
    QStringList deviceChoices() const;
    // 0 for all devices, else 1 + the chosen device's place; -1 when the
    // chosen device is no longer listed.
    int deviceIndex() const;

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // 0 chooses all devices, 1 + i the i-th device.
    Q_INVOKABLE void chooseDevice(int index);
    // Fetches the series again and awaits the account summary's refresh.
    Q_INVOKABLE void refresh();

signals:
    void changed();
    void refreshingChanged();

private:
    void _watchUsage();
    QCoro::Task<> _refresh();
    QString _allDevices() const;

    Providers *_providers;
    int _openPages = 0;
    bool _refreshing = false;
    std::shared_ptr<UsageHolder> _usage;
};
