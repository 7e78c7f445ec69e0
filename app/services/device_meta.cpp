/*
 * Serialises the device description into a JSON object, one string per field.
 */
#include "services/device_meta.h"

QJsonObject DeviceMeta::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("platform"), platform},
            {QStringLiteral("client_version"), clientVersion}};
}
