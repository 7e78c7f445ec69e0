/*
 * Reads the optional fields of an error reply's JSON object into ErrorBody. read() calls take()
 * for each key in order and stops at the first value of the wrong type. withCode reads the code
 * and the device limit before the messages, so a code of the wrong type also drops both messages.
 */
#include "services/error_body.h"

#include "util/lenient_value.h"

#include <cmath>
#include <limits>

namespace {

// Puts the value under key into out when it has the type; false when it has
// another type, which ends the reading.
template<typename T, typename Convert>
bool take(const QJsonObject &json, QLatin1String key, QJsonValue::Type type, std::optional<T> &out,
          Convert convert)
{
    const QJsonValue value = json.value(key);
    if (LenientValue::absent(value))
        return true;
    if (value.type() != type)
        return false;
    out = convert(value);
    return true;
}

QString text(const QJsonValue &value)
{
    return value.toString();
}

// 1e19 and beyond do not fit; casting them would be undefined.
qint64 clampedInteger(const QJsonValue &value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The number is truncated first, so 3.9 gives 3 and -3.9 gives -3; values outside the qint64
    // range clamp to its limits.
    const double number = std::trunc(value.toDouble());
    if (number >= limit)
        return std::numeric_limits<qint64>::max();
    if (number < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}

ErrorBody read(const HttpResponse &response, bool withCode)
{
    ErrorBody body;
    const std::optional<QJsonObject> json = response.objectOrNothing();
    if (!json)
        return body;
    if (withCode && !(take(*json, QLatin1String("code"), QJsonValue::String, body.code, text) &&
                      take(*json, QLatin1String("max_devices"), QJsonValue::Double, body.maxDevices,
                           clampedInteger)))
        return body;
    // A message_zh of the wrong type skips message_en as well.
    if (take(*json, QLatin1String("message_zh"), QJsonValue::String, body.messageZh, text))
        take(*json, QLatin1String("message_en"), QJsonValue::String, body.messageEn, text);
    return body;
}

} // namespace

ErrorBody ErrorBody::messages(const HttpResponse &response)
{
    return read(response, false);
}

ErrorBody ErrorBody::withCode(const HttpResponse &response)
{
    return read(response, true);
}
