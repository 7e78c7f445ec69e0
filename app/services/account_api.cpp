/*
 * Calls the account endpoints under /v1/me and /v1/usage through the ApiClient and turns each JSON
 * answer into model values. Ids go through devicePath or queryValue before entering a path or a
 * query. Each list answer passes through parseList, which checks its shape before any element's
 * fromJson.
 */
#include "services/account_api.h"

#include "services/api_client.h"
#include "util/decode_error.h"
#include "util/lenient_value.h"

#include <QJsonArray>
#include <QUrl>

namespace {

QString devicePath(const QString &uuid)
{
    // Percent-encoding keeps a slash in uuid from adding a path segment: "a/b" becomes "a%2Fb".
    return QStringLiteral("/v1/me/devices/") + QString::fromLatin1(QUrl::toPercentEncoding(uuid));
}

QString queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The objects of a list under key; missing or null gives an empty list.
template<typename T>
QList<T> parseList(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (LenientValue::absent(value))
        return {};
    if (!value.isArray())
        throw DecodeError(QStringLiteral("%1 is not a list").arg(key));
    QList<T> items;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        // One element that is not an object fails the whole call, so a partial list is never
        // returned.
        if (!element.isObject())
            throw DecodeError(QStringLiteral("an element of %1 is not an object").arg(key));
        items.append(T::fromJson(element.toObject()));
    }
    return items;
}

} // namespace

QCoro::Task<Me> AccountApi::me()
{
    co_return Me::fromJson(co_await _client->getJson(QStringLiteral("/v1/me")));
}

QCoro::Task<QList<Device>> AccountApi::devices()
{
    co_return parseList<Device>(co_await _client->getJson(QStringLiteral("/v1/me/devices")),
                                QStringLiteral("devices"));
}

QCoro::Task<> AccountApi::removeDevice(QString uuid)
{
    // No co_await: the client's task is handed back directly, with the path already built.
    return _client->del(devicePath(uuid));
}

QCoro::Task<> AccountApi::renameDevice(QString uuid, QString name)
{
    const QJsonObject body{{QStringLiteral("name"), name}};
    co_await _client->postJson(devicePath(uuid) + QStringLiteral("/rename"), body);
}

QCoro::Task<> AccountApi::forceLogout(QString uuid)
{
    co_await _client->postJson(devicePath(uuid) + QStringLiteral("/logout"));
}

QCoro::Task<bool> AccountApi::sessionActive(QString deviceId)
{
    // The device id is percent-encoded, so an "&" or "=" in it cannot add query parameters.
    const QJsonObject json = co_await _client->getJson(QStringLiteral("/v1/me/session?device_id=") +
                                                       queryValue(deviceId));
    // Only a JSON true counts: a missing key, null or the string "true" reads as inactive.
    co_return json.value(QLatin1String("active")) == QJsonValue(true);
}

QCoro::Task<QList<UsagePoint>> AccountApi::usage(int days, std::optional<QString> device)
{
    QString path = QStringLiteral("/v1/usage?days=%1&tz_offset=%2")
                       .arg(days)
                       .arg(tzOffsetMinutes(QDateTime::currentDateTime().toTimeZone(_zone)));
    // A device of "" adds no parameter, exactly like no device.
    if (device && !device->isEmpty())
        path += QStringLiteral("&device=") + queryValue(*device);
    co_return parseList<UsagePoint>(co_await _client->getJson(path), QStringLiteral("points"));
}

int AccountApi::tzOffsetMinutes(const QDateTime &now)
{
    // offsetFromUtc is in seconds; integer division truncates toward zero, so 19800 gives 330 and
    // -12600 gives -210.
    return now.offsetFromUtc() / 60;
}
