/*
 * Converts the object to a variant map and reads each field through LenientValue, passing 0 as the
 * fallback for the three counters.
 */
#include "models/usage_point.h"

#include "util/lenient_value.h"

UsagePoint UsagePoint::fromJson(const QJsonObject &json)
{
    const QVariantMap map = json.toVariantMap();
    return {LenientValue::text(map, QStringLiteral("date")),
            LenientValue::integer(map, QStringLiteral("bytes_up"), 0),
            LenientValue::integer(map, QStringLiteral("bytes_down"), 0),
            LenientValue::integer(map, QStringLiteral("minutes_used"), 0)};
}
