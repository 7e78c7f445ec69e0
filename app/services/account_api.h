#pragma once

#include "models/device.h"
#include "models/me.h"
#include "models/usage_point.h"

#include <QCoroTask>
#include <QList>
#include <QTimeZone>
#include <optional>

class ApiClient;

// The account endpoints, all through the authenticated client: failures are
// AuthApiException, and a value of the wrong type fails the call with
// DecodeError. Ids are percent-encoded where they enter a path or a query.
class AccountApi {
public:
    explicit AccountApi(ApiClient *client, QTimeZone zone = QTimeZone::systemTimeZone())
        : _client(client)
        , _zone(zone)
    {
    }

    QCoro::Task<Me> me();
    QCoro::Task<QList<Device>> devices();
    QCoro::Task<> removeDevice(QString uuid);
    QCoro::Task<> renameDevice(QString uuid, QString name);
    QCoro::Task<> forceLogout(QString uuid);
    // True exactly when the session of this device is reported active.
    QCoro::Task<bool> sessionActive(QString deviceId);
    // An empty device asks for all devices.
    QCoro::Task<QList<UsagePoint>> usage(int days, std::optional<QString> device);

    // Minutes east of UTC at this moment, truncated toward zero.
    static int tzOffsetMinutes(const QDateTime &now);

private:
    ApiClient *_client;
    QTimeZone _zone;
};
