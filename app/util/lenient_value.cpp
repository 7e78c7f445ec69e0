/*
 * Reads typed values from a QVariantMap. A missing key, an invalid variant or a null variant
 * yields the fallback. Otherwise the stored meta type must match, and where a number is asked for,
 * any of six integer or floating types is accepted. A mismatch throws DecodeError naming the key.
 */
#include "util/lenient_value.h"

#include <cmath>

namespace LenientValue {

namespace {

// The value under key, or nothing when it is missing or null.
std::optional<QVariant> present(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    // An invalid QVariant counts as absent, just like a null one, so both take the default.
    if (it == map.cend() || !it->isValid() || it->isNull())
        return std::nullopt;
    return *it;
}

std::optional<double> number(const QVariant &value)
{
    // Only the stored type decides, so a string holding digits is not a number.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

[[noreturn]] void wrongType(const QString &key, const char *expected)
{
    throw DecodeError(QStringLiteral("%1 is not %2").arg(key, QLatin1String(expected)));
}

} // namespace

qint64 integer(const QVariantMap &map, const QString &key, qint64 fallback)
{
    const auto value = present(map, key);
    if (!value)
        return fallback;
    // Int and LongLong are returned exactly, without the detour through double, which would lose
    // precision above 2^53.
    if (value->metaType().id() == QMetaType::LongLong || value->metaType().id() == QMetaType::Int)
        return value->toLongLong();
    const auto asNumber = number(*value);
    // Beyond 2^63 the conversion would be undefined.
    if (!asNumber || !std::isfinite(*asNumber) || std::abs(*asNumber) >= 9.2e18)
        wrongType(key, "a number");
    // For example, a Double of 3.9 gives 3, and a UInt or ULongLong passes through double first.
    return qint64(std::trunc(*asNumber));
}

double real(const QVariantMap &map, const QString &key, double fallback)
{
    const auto value = present(map, key);
    if (!value)
        return fallback;
    const auto asNumber = number(*value);
    if (!asNumber)
        wrongType(key, "a number");
    return *asNumber;
}

QString text(const QVariantMap &map, const QString &key, const QString &fallback)
{
    const auto value = present(map, key);
    if (!value)
        return fallback;
    if (value->metaType().id() != QMetaType::QString)
        wrongType(key, "a text");
    return value->toString();
}

bool boolean(const QVariantMap &map, const QString &key, bool fallback)
{
    const auto value = present(map, key);
    if (!value)
        return fallback;
    if (value->metaType().id() != QMetaType::Bool)
        wrongType(key, "a flag");
    return value->toBool();
}

} // namespace LenientValue
