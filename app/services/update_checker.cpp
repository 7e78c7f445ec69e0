/*
 * Fetches the backend's version record without a token, turns it into AppUpdateInfo, and sets
 * hasUpdate by comparing the first three dotted numbers with the client's own version. check()
 * yields nothing on a transport failure, a status other than 200, an empty own version, a body
 * that is not a JSON object, or a field of the wrong type.
 */
#include "services/update_checker.h"

#include "util/lenient_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Text form of any JSON value: null gives "".
QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return value.toVariant().toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

std::optional<AppUpdateInfo> parseInfo(const QJsonObject &json)
{
    using LenientValue::absent;
    const QJsonValue version = json.value(QLatin1String("version"));
    const QJsonValue force = json.value(QLatin1String("force_update"));
    const QJsonValue notes = json.value(QLatin1String("release_notes"));
    const QJsonValue urls = json.value(QLatin1String("download_urls"));
    const QJsonValue build = json.value(QLatin1String("build_number"));
    // Each field may be missing, as LenientValue::absent judges it, but when present it must have
    // its JSON type. One wrong type rejects the whole record: {"version": 2} yields nothing.
    if ((!absent(version) && !version.isString()) || (!absent(force) && !force.isBool()) ||
        (!absent(notes) && !notes.isString()) || (!absent(urls) && !urls.isObject()) ||
        (!absent(build) && !build.isDouble()))
        return std::nullopt;
    AppUpdateInfo info;
    if (version.isString())
        info.version = version.toString();
    // A missing flag reads as false, missing notes as an empty string, and a missing version keeps
    // the default 0.0.0.
    info.forceUpdate = force.toBool(false);
    info.releaseNotes = notes.toString();
    const QJsonObject urlMap = urls.toObject();
    // Every URL entry is kept as text, so a number or nested value is stored in its text form
    // rather than dropped.
    for (auto it = urlMap.begin(); it != urlMap.end(); ++it)
        info.downloadUrls.insert(it.key(), textForm(it.value()));
    return info;
}

} // namespace

std::optional<QString> platformDownloadUrl(const QMap<QString, QString> &downloadUrls)
{
    // Only the "macos" key is looked up.
    const auto it = downloadUrls.constFind(QStringLiteral("macos"));
    if (it == downloadUrls.cend())
        return std::nullopt;
    return *it;
}

UpdateChecker::UpdateChecker(QString baseUrl, QString ownVersion,
                             std::chrono::milliseconds timeLimit, QObject *parent)
    : QObject(parent)
    , _baseUrl(std::move(baseUrl))
    , _ownVersion(std::move(ownVersion))
    , _timeLimit(timeLimit)
    , _httpClient(this)
{
}

QCoro::Task<std::optional<AppUpdateInfo>> UpdateChecker::check()
{
    // Copied before the request, so nothing after the wait reads a member of this object.
    const QString ownVersion = _ownVersion;
    HttpResponse response;
    try {
        response = co_await _httpClient.send("GET", QUrl(_baseUrl + QStringLiteral("/version")), {},
                                             std::nullopt, _timeLimit);
    } catch (const TransportError &) {
        co_return std::nullopt;
    }
    // An empty own version yields nothing rather than a comparison against 0.0.0.
    if (response.status != 200 || ownVersion.isEmpty())
        co_return std::nullopt;
    const std::optional<QJsonObject> json = response.objectOrNothing();
    if (!json)
        co_return std::nullopt;
    std::optional<AppUpdateInfo> info = parseInfo(*json);
    if (info)
        info->hasUpdate = _isNewer(info->version, ownVersion);
    co_return info;
}

QList<qint64> UpdateChecker::_parse(const QString &text)
{
    static const QRegularExpression leadingDigits(QStringLiteral("^\\d+"));
    QList<qint64> numbers;
    const QStringList parts = text.split(QLatin1Char('.'));
    for (const QString &part : parts) {
        const QRegularExpressionMatch match = leadingDigits.match(part);
        // A part with no leading digits counts as 0, so "1.2rc.x" parses to 1, 2, 0.
        numbers.append(match.hasMatch() ? match.captured().toLongLong() : 0);
    }
    // Padded to three entries so that _isNewer can read indices 0 to 2. An empty string splits
    // into one empty part and becomes 0, 0, 0.
    while (numbers.size() < 3)
        numbers.append(0);
    return numbers;
}

bool UpdateChecker::_isNewer(const QString &remote, const QString &local)
{
    const QList<qint64> theirs = _parse(remote);
    const QList<qint64> ours = _parse(local);
    for (int i = 0; i < 3; ++i) {
        if (theirs.at(i) != ours.at(i))
            return theirs.at(i) > ours.at(i);
    }
    return false;
}
