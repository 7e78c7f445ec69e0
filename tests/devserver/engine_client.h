#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QProcess>
#include <QUrl>
#include <optional>

// A client engine as the app's host would run it: Debian's v2ray with a
// configuration the devserver handed out, without the host's own object
// ("velquin"), plus a SOCKS inbound on a free loopback port and no access
// log.
class EngineClient {
public:
    EngineClient() = default;
    ~EngineClient();
    EngineClient(const EngineClient &) = delete;
    EngineClient &operator=(const EngineClient &) = delete;

    // True once its SOCKS port takes connections (within 10 s).
    bool start(QJsonObject config);

    QNetworkProxy proxy() const;

private:
    QProcess _process;
    quint16 _socksPort = 0;
};

// One GET, through the proxy unless it is none, on a connection of its own.
struct Fetched {
    int status = 0;
    QByteArray body;
};
std::optional<Fetched> fetch(const QUrl &url, const QNetworkProxy &proxy);

// The configuration with the outbound tagged tag moved to the front, so the
// engine sends everything there.
QJsonObject preferring(QJsonObject config, const QString &tag);
