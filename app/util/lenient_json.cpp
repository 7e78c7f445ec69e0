/*
 * Each reader looks the key up once and returns the fallback for an undefined or null value.
 * Otherwise it checks the JSON type before converting.
 */
#include "util/lenient_json.h"

#include <cmath>

namespace LenientJson {

namespace {

[[noreturn]] void wrongType(QLatin1String key, const char *expected)
{
    // The message reads, for example, "count is not a number".
    throw DecodeError(QStringLiteral("%1 is not %2").arg(key, QLatin1String(expected)));
}

} // namespace

qint64 integer(const QJsonObject &object, QLatin1String key, qint64 fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isDouble())
        wrongType(key, "a number");
    const double number = value.toDouble();
    // Beyond 2^63 the conversion would be undefined.
    if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
        wrongType(key, "a number");
    // Truncation turns 2.7 into 2 and -2.7 into -2. A value of 9.3e18 or an infinity has already
    // thrown.
    return qint64(std::trunc(number));
}

QString text(const QJsonObject &object, QLatin1String key, const QString &fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        wrongType(key, "a text");
    return value.toString();
}

} // namespace LenientJson
