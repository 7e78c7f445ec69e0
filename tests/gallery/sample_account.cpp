/*
 * Sets standing JSON answers on a fake backend for the account, devices, session, usage, node
 * catalogue, version and token refresh routes. Device times and usage dates are worked out from
 * the current clock. Every node points at loopback on the caller's port.
 */
#include "sample_account.h"

#include "fake_backend.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

namespace {

// One catalogue entry: a region code with its Chinese and English names.
struct SampleNode {
    const char *region;
    const char *nameZh;
    const char *nameEn;
};

const SampleNode nodes[] = {
    {"HK", "香港", "Hong Kong"},      {"JP", "日本", "Japan"},
    {"SG", "新加坡", "Singapore"},    {"TW", "台湾", "Taiwan"},
    {"KR", "韩国", "South Korea"},    {"US", "美国", "United States"},
    {"GB", "英国", "United Kingdom"}, {"DE", "德国", "Germany"},
};

QJsonObject nodeList(quint16 port)
{
    QJsonArray list;
    for (const SampleNode &node : nodes) {
        const QString region = QLatin1String(node.region);
        list.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("node-") + region.toLower()},
                                {QStringLiteral("region"), region},
                                {QStringLiteral("name_zh"), QString::fromUtf8(node.nameZh)},
                                {QStringLiteral("name_en"), QString::fromUtf8(node.nameEn)},
                                {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                {QStringLiteral("port"), port},
                                {QStringLiteral("status"), QStringLiteral("up")}});
    }
    return {{QStringLiteral("nodes"), list}};
}

// last_seen is minutesAgo minutes before now, in UTC with milliseconds. For example, 42 gives a
// time 42 minutes before the call. Every device reports appVersion as its client version.
QJsonObject device(const QString &uuid, const QString &name, const QString &platform,
                   qint64 minutesAgo, bool online)
{
    const QDateTime seen = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    return {{QStringLiteral("uuid"), uuid},
            {QStringLiteral("name"), name},
            {QStringLiteral("platform"), platform},
            {QStringLiteral("last_seen"), seen.toString(Qt::ISODateWithMs)},
            {QStringLiteral("client_version"), SampleAccount::appVersion},
            {QStringLiteral("online"), online}};
}

// The first device is the one the app runs on: online and seen now. The other two are offline,
// seen 42 minutes ago and 1620 minutes (27 hours) ago.
QJsonObject devices()
{
    return {{QStringLiteral("devices"),
             QJsonArray{device(SampleAccount::deviceId, QStringLiteral("Lin's Linux desktop"),
                               QStringLiteral("linux"), 0, true),
                        device(QStringLiteral("9a1e4c7b-2f35-4d08-b6e2-7c9d0a3f5e18"),
                               QStringLiteral("iPhone 15"), QStringLiteral("ios"), 42, false),
                        device(QStringLiteral("e3f0b9d2-61a7-4c5e-8f14-2b7a9c6d0e35"),
                               QStringLiteral("MacBook Air"), QStringLiteral("macos"), 60 * 27,
                               false)}}};
}

// A month of days, busier at the weekends, the same on every run of a day.
QJsonObject usage()
{
    // There are thirty points, oldest first: from 29 days back up to today.
    QJsonArray points;
    const QDate today = QDate::currentDate();
    for (int back = 29; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        // Days 6 and 7, Saturday and Sunday, double the traffic.
        const int weekend = day.dayOfWeek() >= 6 ? 2 : 1;
        const qint64 mib = 1024 * 1024;
        // The figures depend only on the day's distance back and its weekday. For back = 3: down
        // is (180 + 111) MiB = 291 MiB, doubled at a weekend. Up is a ninth of down. Minutes are
        // 35 + 159 % 140 = 54.
        const qint64 down = (180 + (back * 37) % 260) * mib * weekend;
        points.append(QJsonObject{{QStringLiteral("date"), day.toString(Qt::ISODate)},
                                  {QStringLiteral("bytes_up"), down / 9},
                                  {QStringLiteral("bytes_down"), down},
                                  {QStringLiteral("minutes_used"), 35 + (back * 53) % 140}});
    }
    return {{QStringLiteral("points"), points}};
}

} // namespace

void SampleAccount::answerOn(FakeBackend &backend, quint16 portForNodes)
{
    // /v1/me answers with nothing but the email.
    backend.answer("GET", QStringLiteral("/v1/me"),
                   FakeAnswer::json(200, {{QStringLiteral("email"), email}}));
    backend.answer("GET", QStringLiteral("/v1/me/devices"), FakeAnswer::json(200, devices()));
    backend.answer("GET", QStringLiteral("/v1/me/session"),
                   FakeAnswer::json(200, {{QStringLiteral("active"), true}}));
    backend.answer("GET", QStringLiteral("/v1/usage"), FakeAnswer::json(200, usage()));
    backend.answer("GET", QStringLiteral("/v1/nodes"),
                   FakeAnswer::json(200, nodeList(portForNodes)));
    // The version reported equals appVersion, with no download URLs, so the update check finds
    // nothing newer.
    backend.answer("GET", QStringLiteral("/version"),
                   FakeAnswer::json(200, {{QStringLiteral("version"), appVersion},
                                          {QStringLiteral("force_update"), false},
                                          {QStringLiteral("release_notes"), QString()},
                                          {QStringLiteral("download_urls"), QJsonObject()}}));
    // Refresh always hands back the same fixed token pair.
    backend.answer("POST", QStringLiteral("/v1/auth/refresh"),
                   FakeAnswer::json(200, {{QStringLiteral("access_token"), accessToken},
                                          {QStringLiteral("refresh_token"), refreshToken}}));
}
