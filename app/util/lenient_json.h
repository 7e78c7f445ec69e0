#pragma once

#include "util/decode_error.h"

#include <QJsonObject>

// Lenient readers for JSON objects from the backend: a missing or null key
// takes the default, a value of the wrong JSON type throws DecodeError naming
// the key. Read straight from the object, with no detour through QVariant.
namespace LenientJson {

// A JSON number, truncated toward zero.
qint64 integer(const QJsonObject &object, QLatin1String key, qint64 fallback);
QString text(const QJsonObject &object, QLatin1String key, const QString &fallback = {});

} // namespace LenientJson
