/*
 * Keeps the published client releases in the releases table and reports the newest one. current()
 * reads the row with the highest id, and falls back to this build's own version when no row
 * exists. publish() checks each field of the submitted JSON object in turn and returns the first
 * problem as text. Only when every field passes does it insert a row stamped with the current
 * second. The download map is stored as compact JSON text and parsed back into an object on read.
 */
#include "releases.h"

#include "database.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Only addresses a browser can safely be sent to.
bool openableUrl(const QString &text)
{
    // StrictMode rejects text that does not parse cleanly, and an address without a host, such as
    // a bare path, is refused as well.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain http passes only for loopback hosts; every other scheme fails.
    return url.scheme() == QLatin1String("http") &&
           (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost"));
}

// Left out and null are the same: the default applies.
bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

QJsonObject Releases::current()
{
    // The row with the highest id counts as the newest, and its id is reported as build_number.
    QSqlQuery query = _db.run(
        QStringLiteral("SELECT version, force_update, release_notes, download_urls, id FROM "
                       "releases ORDER BY id DESC LIMIT 1"));
    // With no release stored, this build's version is reported with no forced update and no
    // addresses, so no client is asked to update.
    if (!query.next())
        return {{QStringLiteral("version"), QStringLiteral(VELQUIN_VERSION)},
                {QStringLiteral("force_update"), false},
                {QStringLiteral("release_notes"), QString()},
                {QStringLiteral("download_urls"), QJsonObject()},
                {QStringLiteral("build_number"), 0}};
    return {{QStringLiteral("version"), query.value(0).toString()},
            {QStringLiteral("force_update"), query.value(1).toBool()},
            {QStringLiteral("release_notes"), query.value(2).toString()},
            {QStringLiteral("download_urls"),
             QJsonDocument::fromJson(query.value(3).toByteArray()).object()},
            {QStringLiteral("build_number"), query.value(4).toLongLong()}};
}

std::optional<QString> Releases::publish(const QJsonObject &release)
{
    static const QRegularExpression versionShape(QStringLiteral("^\\d+(\\.\\d+){0,3}$"));
    const QJsonValue version = release.value(QStringLiteral("version"));
    if (!version.isString() || !versionShape.match(version.toString()).hasMatch())
        return QStringLiteral("\"version\" must be dotted numbers such as 1.4.2");
    const QJsonValue force = release.value(QStringLiteral("force_update"));
    if (!absent(force) && !force.isBool())
        return QStringLiteral("\"force_update\" must be true or false");
    const QJsonValue notes = release.value(QStringLiteral("release_notes"));
    if (!absent(notes) && !notes.isString())
        return QStringLiteral("\"release_notes\" must be a text");
    const QJsonValue urls = release.value(QStringLiteral("download_urls"));
    if (!absent(urls) && !urls.isObject())
        return QStringLiteral("\"download_urls\" must be an object of platform to address");
    // toObject() on an absent value gives an empty object, so an omitted map is stored as "{}" and
    // the loop below checks nothing.
    const QJsonObject urlMap = urls.toObject();
    for (auto it = urlMap.begin(); it != urlMap.end(); ++it)
        if (!it.value().isString() || !openableUrl(it.value().toString()))
            return QStringLiteral("download address for \"") + it.key() +
                   QStringLiteral("\" must be an https address");
    // Notes left out are empty notes, never a missing value.
    const QString notesText = notes.isString() ? notes.toString() : QStringLiteral("");
    // An omitted force_update reaches toBool() as undefined or null and is stored as false.
    _db.run(QStringLiteral("INSERT INTO releases (version, force_update, release_notes, "
                           "download_urls, published_at) VALUES (?, ?, ?, ?, ?)"),
            {version.toString(), force.toBool(), notesText,
             QJsonDocument(urlMap).toJson(QJsonDocument::Compact),
             QDateTime::currentSecsSinceEpoch()});
    return std::nullopt;
}
