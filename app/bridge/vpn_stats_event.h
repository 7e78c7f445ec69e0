#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// One latency probe of one engine outbound. A delay of 0 or below is a failed probe.
struct UrltestResult {
    QString tag;
    qint64 delayMs = -1;

    // Throws DecodeError when a value has the wrong type.
    static UrltestResult fromMap(const QVariantMap &map);
    QString toString() const;
    bool operator==(const UrltestResult &) const = default;
};

// One statistics sample of the running tunnel.
struct VpnStatsEvent {
    qint64 uploadBytes = 0;
    qint64 downloadBytes = 0;
    double uploadSpeed = 0.0;
    double downloadSpeed = 0.0;
    QList<UrltestResult> urltestResults;

    // Throws DecodeError when a value has the wrong type.
    static VpnStatsEvent fromMap(const QVariantMap &map);
    // The map as the channel delivers it (keys are always texts here).
    static VpnStatsEvent fromNativeMap(const QVariantMap &map) { return fromMap(map); }
    QString toString() const;
    bool operator==(const VpnStatsEvent &) const = default;
};

Q_DECLARE_METATYPE(VpnStatsEvent)
