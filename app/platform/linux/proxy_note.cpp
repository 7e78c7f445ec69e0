/*
 * Writes a ProxyNote as indented JSON and parses it back under strict checks. fromJson checks the
 * size, the JSON syntax, the top-level fields, the version and the shape of applied and settings
 * before decoding any entry. It then builds the endpoints through endpointsFrom and the saved keys
 * through keysFrom. Any failure throws a DecodeError with a reason, so no partial note is ever
 * returned. usableEndpoints is the host and port check used when decoding.
 */
#include "platform/linux/proxy_note.h"

#include "platform/linux/gio_settings.h"
#include "util/decode_error.h"
#include "util/printable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

const QString versionField = QStringLiteral("version");
const QString appliedField = QStringLiteral("applied");
const QString settingsField = QStringLiteral("settings");
const QString hostField = QStringLiteral("host");
const QString socksField = QStringLiteral("socksPort");
const QString httpField = QStringLiteral("httpPort");
constexpr int version = 1;
// Hosts longer than this many characters are refused by usableEndpoints.
constexpr qsizetype maxHostLength = 255;

// Any key not in known throws; the message names the key through printable, together with where.
void onlyFields(const QJsonObject &object, const QStringList &known, const QString &where)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key()))
            throw DecodeError(
                QStringLiteral("unknown field %1 in %2").arg(printable(it.key()), where));
    }
}

quint16 portFrom(const QJsonValue &value, const QString &name)
{
    // JSON numbers are doubles, so the range and integer checks run on the double; e.g. 8080
    // passes, while 0, 65536, 80.5 and a string all throw.
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 1 || number > 65535 || std::floor(number) != number)
        throw DecodeError(QStringLiteral("%1 is not a port").arg(name));
    return quint16(number);
}

ProxyEndpoints endpointsFrom(const QJsonValue &value)
{
    if (!value.isObject())
        throw DecodeError(QStringLiteral("an applied entry is not an object"));
    const QJsonObject object = value.toObject();
    // All three fields are required: a missing one reads as undefined, which is neither a string
    // nor a double, so it throws below.
    onlyFields(object, {hostField, socksField, httpField}, appliedField);
    if (!object.value(hostField).isString())
        throw DecodeError(QStringLiteral("host is not text"));
    ProxyEndpoints endpoints{object.value(hostField).toString(),
                             portFrom(object.value(socksField), socksField),
                             portFrom(object.value(httpField), httpField)};
    // The ports already lie in 1..65535 here, so this mostly screens the host.
    if (!usableEndpoints(endpoints))
        throw DecodeError(QStringLiteral("host %1 is not usable").arg(printable(endpoints.host)));
    return endpoints;
}

QList<SavedProxyKey> keysFrom(const QString &schemaId, const QJsonValue &value)
{
    // Only the known proxy schema ids are taken, and each must also be installed, so the key
    // checks below have a schema to test against.
    if (!gnomeProxySchemaIds().contains(schemaId))
        throw DecodeError(QStringLiteral("unknown schema %1").arg(printable(schemaId)));
    g_autoptr(GSettingsSchema) schema = installedSchema(schemaId);
    if (schema == nullptr)
        throw DecodeError(QStringLiteral("schema %1 is not installed").arg(schemaId));
    if (!value.isObject())
        throw DecodeError(QStringLiteral("%1 is not an object").arg(schemaId));
    const QJsonObject object = value.toObject();
    QList<SavedProxyKey> keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString where = schemaId + QLatin1Char(' ') + printable(it.key());
        // Key names are checked against the installed schema itself, not against a fixed list.
        if (!g_settings_schema_has_key(schema, it.key().toUtf8().constData()))
            throw DecodeError(QStringLiteral("unknown key %1").arg(where));
        // userValue starts empty. A string fills it, null leaves it empty for a key that was at
        // its default, and any other type throws.
        SavedProxyKey saved{schemaId, it.key(), std::nullopt};
        if (it.value().isString()) {
            // The text is parsed as a value of the key's type only to check it; the text itself is
            // what gets saved.
            g_autoptr(GVariant) parsed = keyValueFromText(schema, it.key(), it.value().toString());
            if (parsed == nullptr)
                throw DecodeError(QStringLiteral("%1 is not a value of its type").arg(where));
            saved.userValue = it.value().toString();
        } else if (!it.value().isNull()) {
            throw DecodeError(QStringLiteral("%1 is neither text nor null").arg(where));
        }
        keys.append(saved);
    }
    return keys;
}

QJsonObject endpointsJson(const ProxyEndpoints &endpoints)
{
    return {{hostField, endpoints.host},
            {socksField, endpoints.socksPort},
            {httpField, endpoints.httpPort}};
}

} // namespace

bool usableEndpoints(const ProxyEndpoints &endpoints)
{
    if (endpoints.host.isEmpty() || endpoints.host.size() > maxHostLength ||
        endpoints.socksPort == 0 || endpoints.httpPort == 0)
        return false;
    for (const QChar c : endpoints.host) {
        // Any whitespace or control character refuses the host.
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QByteArray ProxyNote::toJson() const
{
    QJsonArray appliedJson;
    for (const ProxyEndpoints &endpoints : applied)
        appliedJson.append(endpointsJson(endpoints));
    QJsonObject settings;
    for (const SavedProxyKey &saved : keys) {
        // Keys are grouped by schema. The schema's object is fetched (empty when new), extended
        // and stored back, because QJsonObject values are copies.
        QJsonObject schema = settings.value(saved.schema).toObject();
        // A missing userValue is written as null, which fromJson reads back as an empty userValue.
        schema.insert(saved.key, saved.userValue ? QJsonValue(*saved.userValue) : QJsonValue());
        settings.insert(saved.schema, schema);
    }
    const QJsonObject root{
        {versionField, version}, {appliedField, appliedJson}, {settingsField, settings}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ProxyNote ProxyNote::fromJson(const QByteArray &text)
{
    // Checked before parsing, so an oversized note is never parsed.
    if (text.size() > maxSize)
        throw DecodeError(QStringLiteral("larger than %1 bytes").arg(maxSize));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(QStringLiteral("not JSON: ") + error.errorString());
    if (!document.isObject())
        throw DecodeError(QStringLiteral("not a JSON object"));
    const QJsonObject root = document.object();
    onlyFields(root, {versionField, appliedField, settingsField}, QStringLiteral("the note"));
    // The JSON value itself is compared, so the number 1 passes, while the text "1" or a missing
    // version fails.
    if (root.value(versionField) != QJsonValue(version))
        throw DecodeError(QStringLiteral("not of version %1").arg(version));
    const QJsonValue applied = root.value(appliedField);
    // Exactly one or two entries are accepted: a single pointing, or the two kept during a
    // re-pointing.
    if (!applied.isArray() || applied.toArray().isEmpty() || applied.toArray().size() > 2)
        throw DecodeError(QStringLiteral("applied is not a list of one or two"));
    const QJsonValue settings = root.value(settingsField);
    if (!settings.isObject())
        throw DecodeError(QStringLiteral("settings is not an object"));

    // The note is filled only after the whole shape has passed, and an entry that throws discards
    // it.
    ProxyNote note;
    for (const QJsonValue &entry : applied.toArray())
        note.applied.append(endpointsFrom(entry));
    const QJsonObject schemas = settings.toObject();
    for (auto it = schemas.begin(); it != schemas.end(); ++it)
        note.keys.append(keysFrom(it.key(), it.value()));
    return note;
}
