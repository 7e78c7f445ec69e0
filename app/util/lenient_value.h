#pragma once

#include "util/decode_error.h"

#include <QJsonValue>
#include <QVariantMap>

// Lenient readers for maps that crossed a channel: a missing or null key
// takes the default, a value of the wrong type throws DecodeError naming it.
namespace LenientValue {

qint64 integer(const QVariantMap &map, const QString &key, qint64 fallback);
double real(const QVariantMap &map, const QString &key, double fallback);
QString text(const QVariantMap &map, const QString &key, const QString &fallback = {});
bool boolean(const QVariantMap &map, const QString &key, bool fallback);

// A JSON key that is missing or null: it takes its default.
inline bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace LenientValue
