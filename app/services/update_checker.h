#pragma once

#include "services/http_transport.h"
#include "util/timing.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

// What the backend says about the current client version.
struct AppUpdateInfo {
    QString version = QStringLiteral("0.0.0");
    bool forceUpdate = false;
    QString releaseNotes;
    QMap<QString, QString> downloadUrls;
    bool hasUpdate = false;

    bool operator==(const AppUpdateInfo &) const = default;
};

// The download address for this platform, or nothing.
std::optional<QString> platformDownloadUrl(const QMap<QString, QString> &downloadUrls);

// Asks the backend for the current client version, without a token and
// within a time limit. check() folds every failure into nothing.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit = Timing{}.versionCheck;

    UpdateChecker(QString baseUrl, QString ownVersion,
                  std::chrono::milliseconds timeLimit = defaultTimeLimit,
                  QObject *parent = nullptr);

    QCoro::Task<std::optional<AppUpdateInfo>> check();

    // Up to three leading numbers of a dotted version; missing ones are 0.
    static QList<qint64> _parse(const QString &text);
    // Compares the first three numbers only.
    static bool _isNewer(const QString &remote, const QString &local);

private:
    QString _baseUrl;
    QString _ownVersion;
    std::chrono::milliseconds _timeLimit;
    HttpTransport _httpClient;
};
