/*
 * Reads the account's e-mail from a JSON object through LenientValue.
 */
#include "models/me.h"

#include "util/lenient_value.h"

Me Me::fromJson(const QJsonObject &json)
{
    return {LenientValue::text(json.toVariantMap(), QStringLiteral("email"))};
}
