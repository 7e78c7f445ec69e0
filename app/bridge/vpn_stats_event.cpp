/*
 * Decodes the engine's statistics maps into VpnStatsEvent and its list of latency probes, and
 * renders both as text. Absent counters and speeds fall back to zero, and an absent probe delay
 * falls back to -1, the failed-probe value.
 */
#include "bridge/vpn_stats_event.h"

#include "util/lenient_value.h"

#include <cmath>

UrltestResult UrltestResult::fromMap(const QVariantMap &map)
{
    // A missing delayMs gives -1, which the header counts as a failed probe.
    return {LenientValue::text(map, QStringLiteral("tag")),
            LenientValue::integer(map, QStringLiteral("delayMs"), -1)};
}

QString UrltestResult::toString() const
{
    return QStringLiteral("UrltestResult(tag=%1, delayMs=%2)").arg(tag).arg(delayMs);
}

VpnStatsEvent VpnStatsEvent::fromMap(const QVariantMap &map)
{
    VpnStatsEvent event;
    event.uploadBytes = LenientValue::integer(map, QStringLiteral("uploadBytes"), 0);
    event.downloadBytes = LenientValue::integer(map, QStringLiteral("downloadBytes"), 0);
    event.uploadSpeed = LenientValue::real(map, QStringLiteral("uploadSpeed"), 0.0);
    event.downloadSpeed = LenientValue::real(map, QStringLiteral("downloadSpeed"), 0.0);
    const QVariant results = map.value(QStringLiteral("urltestResults"));
    // An absent or non-list urltestResults leaves the list empty; inside the list, elements that
    // are not maps are skipped, so [map, 5, map] yields two results.
    if (results.metaType().id() == QMetaType::QVariantList) {
        const QVariantList list = results.toList();
        for (const QVariant &element : list) {
            if (element.metaType().id() == QMetaType::QVariantMap)
                event.urltestResults.append(UrltestResult::fromMap(element.toMap()));
        }
    }
    return event;
}

QString VpnStatsEvent::toString() const
{
    // Speeds are rounded to whole bytes per second, so 1234.6 prints as 1235.
    return QStringLiteral("VpnStatsEvent(up=%1B, down=%2B, upSpeed=%3B/s, downSpeed=%4B/s, "
                          "urltest=%5nodes)")
        .arg(uploadBytes)
        .arg(downloadBytes)
        .arg(qint64(std::llround(uploadSpeed)))
        .arg(qint64(std::llround(downloadSpeed)))
        .arg(urltestResults.size());
}
