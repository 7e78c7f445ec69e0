/*
 * Decodes a sign-in reply through LenientValue: the token pair from a variant map, and the device
 * limit only when one is present.
 */
#include "services/auth_tokens.h"

#include "util/lenient_value.h"

DeviceLimit DeviceLimit::fromJson(const QJsonObject &json)
{
    return {LenientValue::integer(json.toVariantMap(), QStringLiteral("max_devices"), 0)};
}

AuthTokens AuthTokens::fromJson(const QJsonObject &json)
{
    const QVariantMap map = json.toVariantMap();
    AuthTokens tokens;
    tokens.accessToken = LenientValue::text(map, QStringLiteral("access_token"));
    tokens.refreshToken = LenientValue::text(map, QStringLiteral("refresh_token"));
    const QJsonValue limit = json.value(QLatin1String("device_limit"));
    // A missing, null or non-object "device_limit" leaves deviceLimit empty instead of failing.
    if (limit.isObject())
        tokens.deviceLimit = DeviceLimit::fromJson(limit.toObject());
    return tokens;
}
