/*
 * Points GNOME's proxy settings at the engine's endpoints and later puts the user's own settings
 * back. Before the first change, apply() snapshots every key of every proxy schema into a note
 * file in a private folder. It then writes the engine's hosts and ports as one delayed change per
 * schema and reads them back. restore() puts the snapshot back only while the settings still point
 * at endpoints the note lists, and then removes the note. The note's existence is what applied()
 * reports, so a restore can happen in a later run. ProxySettings opens the GSettings objects
 * afresh for each call.
 */
#include "platform/linux/gnome_system_proxy.h"

#include "platform/linux/gio_settings.h"
#include "platform/private_folder.h"
#include "util/decode_error.h"
#include "util/printable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcSystemProxy, "velquin.proxy")

namespace {

const QString proxySchema = QStringLiteral("org.gnome.system.proxy");
const QString httpSchema = QStringLiteral("org.gnome.system.proxy.http");
const QString httpsSchema = QStringLiteral("org.gnome.system.proxy.https");
const QString socksSchema = QStringLiteral("org.gnome.system.proxy.socks");

// Deleters that let unique_ptr drop the GLib references taken in ProxySettings::open().
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SchemaUnref {
    void operator()(GSettingsSchema *schema) const { g_settings_schema_unref(schema); }
};

// One key we write when pointing the settings at the engine.
struct Write {
    // A reference, so it must name one of the schema constants above, which this file initialises
    // before ourKeys.
    const QString &schema;
    const char *key;
};
// The keys pointAt() sets. writable() checks exactly this list, so the two must stay in step.
const Write ourKeys[] = {
    {proxySchema, "mode"}, {httpSchema, "host"},
    {httpSchema, "port"},  {httpSchema, "use-authentication"},
    {httpsSchema, "host"}, {httpsSchema, "port"},
    {socksSchema, "host"}, {socksSchema, "port"},
};

QString text(const gchar *utf8)
{
    return QString::fromUtf8(utf8);
}

// The GSettings objects of every proxy schema, for the length of one call.
class ProxySettings {
public:
    // Nothing when any of the schemas is not installed.
    static std::optional<ProxySettings> open()
    {
        ProxySettings settings;
        for (const QString &id : gnomeProxySchemaIds()) {
            // Each schema is checked before g_settings_new_full, which aborts for a schema that is
            // not installed.
            GSettingsSchema *schema = installedSchema(id);
            if (schema == nullptr)
                return std::nullopt;
            settings._entries.push_back({id, std::unique_ptr<GSettingsSchema, SchemaUnref>(schema),
                                         std::unique_ptr<GSettings, GObjectUnref>(
                                             g_settings_new_full(schema, nullptr, nullptr))});
        }
        return settings;
    }

    // Records every key of every proxy schema, not only the ones we write, so putBack can undo any
    // change. A key left at its default is saved as nothing, and putBack later resets it.
    QList<SavedProxyKey> snapshot() const
    {
        QList<SavedProxyKey> keys;
        for (const Entry &entry : _entries) {
            g_auto(GStrv) names = g_settings_schema_list_keys(entry.schema.get());
            for (gchar **name = names; *name != nullptr; ++name) {
                SavedProxyKey saved{entry.id, text(*name), std::nullopt};
                // Null when the user never set the key, meaning the schema default is in effect.
                g_autoptr(GVariant) user = g_settings_get_user_value(entry.settings.get(), *name);
                if (user != nullptr) {
                    // Printed without type annotations; keyValueFromText parses the text back
                    // using the key's type.
                    g_autofree gchar *printed = g_variant_print(user, FALSE);
                    saved.userValue = text(printed);
                }
                keys.append(saved);
            }
        }
        return keys;
    }

    // A key that dconf has locked makes the whole apply fail before anything is written, so the
    // settings are never half changed.
    bool writable() const
    {
        for (const Write &write : ourKeys) {
            if (!g_settings_is_writable(settings(write.schema), write.key))
                return false;
        }
        return true;
    }

    // True only when the mode is "manual", both HTTP and HTTPS name endpoints.host with httpPort,
    // and SOCKS names endpoints.host with socksPort.
    bool pointsAt(const ProxyEndpoints &endpoints) const
    {
        g_autofree gchar *mode = g_settings_get_string(settings(proxySchema), "mode");
        return text(mode) == QLatin1String("manual") &&
               targets(httpSchema, endpoints.host, endpoints.httpPort) &&
               targets(httpsSchema, endpoints.host, endpoints.httpPort) &&
               targets(socksSchema, endpoints.host, endpoints.socksPort);
    }

    // Writes every key in one change per schema and waits until it is stored;
    // true when the settings then point at endpoints.
    bool pointAt(const ProxyEndpoints &endpoints)
    {
        // Queues the changes so that each schema applies them as one change in applyAll().
        delay();
        const QByteArray host = endpoints.host.toUtf8();
        g_settings_set_string(settings(proxySchema), "mode", "manual");
        // The user's credentials for their own proxy are not for ours.
        g_settings_set_boolean(settings(httpSchema), "use-authentication", FALSE);
        const std::pair<const QString &, quint16> targets[] = {
            {httpSchema, endpoints.httpPort},
            {httpsSchema, endpoints.httpPort},
            {socksSchema, endpoints.socksPort},
        };
        for (const auto &[schema, port] : targets) {
            g_settings_set_string(settings(schema), "host", host.constData());
            g_settings_set_int(settings(schema), "port", port);
        }
        applyAll();
        // Reads the values back, because a backend can accept a write and still not store it.
        return pointsAt(endpoints);
    }

    // Writes back every saved key that differs, a default as a reset; the keys
    // that could not be written.
    QStringList putBack(const QList<SavedProxyKey> &keys)
    {
        delay();
        QStringList failed;
        for (const SavedProxyKey &saved : keys) {
            // Each saved key is found by its schema id among the opened entries.
            const Entry *entry = find(saved.schema);
            const QByteArray key = saved.key.toUtf8();
            g_autoptr(GVariant) now =
                g_settings_get_user_value(entry->settings.get(), key.constData());
            // A saved text that no longer parses as the key's type or range yields null, so that
            // key is reset to its default.
            g_autoptr(GVariant) before =
                saved.userValue ? keyValueFromText(entry->schema.get(), saved.key, *saved.userValue)
                                : nullptr;
            // A key is skipped when it is unchanged, that is, both are at the default or both hold
            // equal values. For example, a saved 'none' against the current 'manual' differs and
            // is written back.
            if (now == nullptr ? before == nullptr
                               : before != nullptr && g_variant_equal(now, before))
                continue;
            // Locked keys are reported by schema and name, and the other keys are still restored.
            if (!g_settings_is_writable(entry->settings.get(), key.constData())) {
                failed.append(saved.schema + QLatin1Char(' ') + saved.key);
                continue;
            }
            if (before == nullptr)
                g_settings_reset(entry->settings.get(), key.constData());
            else
                g_settings_set_value(entry->settings.get(), key.constData(), before);
        }
        applyAll();
        return failed;
    }

private:
    struct Entry {
        QString id;
        std::unique_ptr<GSettingsSchema, SchemaUnref> schema;
        std::unique_ptr<GSettings, GObjectUnref> settings;
    };

    const Entry *find(const QString &id) const
    {
        for (const Entry &entry : _entries) {
            if (entry.id == id)
                return &entry;
        }
        return nullptr;
    }
    // The id must be one of the opened schema ids.
    GSettings *settings(const QString &id) const { return find(id)->settings.get(); }

    bool targets(const QString &schema, const QString &host, quint16 port) const
    {
        g_autofree gchar *current = g_settings_get_string(settings(schema), "host");
        return text(current) == host && g_settings_get_int(settings(schema), "port") == port;
    }

    void delay()
    {
        for (const Entry &entry : _entries)
            g_settings_delay(entry.settings.get());
    }
    void applyAll()
    {
        for (const Entry &entry : _entries)
            g_settings_apply(entry.settings.get());
        // Flushes the writes to the backend before returning, so quitting right after a call loses
        // nothing.
        g_settings_sync();
    }

    std::vector<Entry> _entries;
};

QString describe(const ProxyEndpoints &endpoints)
{
    return QStringLiteral("%1 (SOCKS port %2, HTTP port %3)")
        .arg(printable(endpoints.host))
        .arg(endpoints.socksPort)
        .arg(endpoints.httpPort);
}

} // namespace

GnomeSystemProxy::GnomeSystemProxy(const QString &notePath)
    : _notePath(notePath)
{
}

// A relative XDG_STATE_HOME is ignored, in line with the XDG base directory rules.
QString GnomeSystemProxy::defaultNotePath()
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(stateHome))
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return stateHome + QStringLiteral("/velquin/desktop-proxy.json");
}

// The checks come first: usable endpoints, installed schemas and writable keys. Then the note is
// written, and only after that are the settings changed. If the settings do not take the
// endpoints, the snapshot is put back and the note removed.
bool GnomeSystemProxy::apply(const ProxyEndpoints &endpoints)
{
    if (!usableEndpoints(endpoints)) {
        qCWarning(lcSystemProxy).noquote()
            << "not pointing the desktop's proxy at unusable endpoints" << describe(endpoints);
        return false;
    }
    std::optional<ProxySettings> settings = ProxySettings::open();
    if (!settings) {
        qCWarning(lcSystemProxy) << "GNOME's proxy settings schemas are not installed; the "
                                    "desktop's proxy is left alone";
        return false;
    }
    if (!settings->writable()) {
        qCWarning(lcSystemProxy) << "the desktop's proxy settings are locked; left alone";
        return false;
    }
    // The note is only read when one exists. An unreadable or refused note leads to a fresh
    // snapshot below.
    std::optional<ProxyNote> note = applied() ? _readNote() : std::nullopt;
    if (note) {
        // A reconnect: the saved settings stay the user's. Both the old and the
        // new endpoints count as ours until the new ones are in place.
        QList<ProxyEndpoints> ours;
        // Keeps whichever of the earlier endpoints the settings still point at. With A in the note
        // and the settings on A, a switch to B records {A, B}. That way a run stopped partway
        // still lets restore recognise either.
        for (const ProxyEndpoints &before : note->applied) {
            if (settings->pointsAt(before))
                ours = {before};
        }
        if (!ours.contains(endpoints))
            ours.append(endpoints);
        note->applied = ours;
    } else {
        // First apply: the snapshot is taken before any write, so it holds the user's own values.
        note = ProxyNote{{endpoints}, settings->snapshot()};
    }
    // The note is on disk before any setting changes, so a run that ends after pointAt still
    // leaves a record for restore.
    if (!_writeNote(*note))
        return false;
    if (!settings->pointAt(endpoints)) {
        qCWarning(lcSystemProxy) << "the desktop's proxy settings did not take our endpoints; "
                                    "putting back what was there";
        settings->putBack(note->keys);
        _removeNote();
        return false;
    }
    // Once the new endpoints are in place, the note lists only them. If this write fails, both
    // endpoints stay listed as ours.
    if (note->applied.size() > 1) {
        note->applied = {endpoints};
        _writeNote(*note);
    }
    qCInfo(lcSystemProxy).noquote() << "pointed the desktop's proxy at" << describe(endpoints);
    return true;
}

bool GnomeSystemProxy::restore()
{
    // Nothing was applied, so there is nothing to restore and that counts as success.
    if (!applied())
        return true;
    std::optional<ProxySettings> settings = ProxySettings::open();
    if (!settings) {
        qCWarning(lcSystemProxy) << "GNOME's proxy settings schemas are not installed; the "
                                    "saved proxy settings are kept for later";
        return false;
    }
    const std::optional<ProxyNote> note = _readNote();
    // _readNote has already logged why. A refused note has also been removed by then.
    if (!note)
        return false;
    bool ours = false;
    for (const ProxyEndpoints &endpoints : note->applied)
        ours = ours || settings->pointsAt(endpoints);
    // Someone else changed the settings since apply, so their values win and the snapshot is
    // dropped.
    if (!ours) {
        qCInfo(lcSystemProxy) << "the desktop's proxy settings were changed by hand since we set "
                                 "them; keeping those and dropping the saved ones";
        _removeNote();
        return true;
    }
    // The note is removed even when some keys were locked. Those keys are logged and make the call
    // return false.
    const QStringList failed = settings->putBack(note->keys);
    _removeNote();
    if (!failed.isEmpty()) {
        qCWarning(lcSystemProxy).noquote()
            << "could not put back the locked proxy settings" << failed.join(QStringLiteral(", "));
        return false;
    }
    qCInfo(lcSystemProxy) << "put the desktop's proxy settings back as they were";
    return true;
}

bool GnomeSystemProxy::applied() const
{
    return QFileInfo::exists(_notePath);
}

QString GnomeSystemProxy::name() const
{
    return QStringLiteral("GNOME");
}

std::optional<ProxyNote> GnomeSystemProxy::_readNote() const
{
    const QString folder = QFileInfo(_notePath).path();
    // An untrusted folder leaves the note where it is and unread.
    if (checkPrivateFolder(folder) != FolderTrust::trusted) {
        qCWarning(lcSystemProxy).noquote()
            << "not reading the saved proxy settings: folder" << folder << "is not private";
        return std::nullopt;
    }
    QFile file(_notePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSystemProxy).noquote()
            << "cannot read the saved proxy settings:" << file.errorString();
        return std::nullopt;
    }
    try {
        // One byte beyond maxSize is read, so an oversized file reaches fromJson larger than the
        // limit.
        return ProxyNote::fromJson(file.read(ProxyNote::maxSize + 1));
    } catch (const DecodeError &error) {
        qCWarning(lcSystemProxy).noquote()
            << QStringLiteral("refused the saved proxy settings (%1); the desktop's proxy is left "
                              "as it is")
                   .arg(QString::fromUtf8(error.what()));
        // A note that fails to decode is removed, so later calls do not keep refusing it.
        _removeNote();
        return std::nullopt;
    }
}

bool GnomeSystemProxy::_writeNote(const ProxyNote &note) const
{
    const QByteArray json = note.toJson();
    if (json.size() > ProxyNote::maxSize) {
        qCWarning(lcSystemProxy)
            << "the desktop's proxy settings are too large to save; left alone";
        return false;
    }
    const QString folder = QFileInfo(_notePath).path();
    // Creates the folder's parent, for example ".../.local/state" for the default path.
    // makePrivateFolder then creates and checks the folder itself.
    QDir().mkpath(QFileInfo(folder).path());
    if (makePrivateFolder(folder) != FolderTrust::trusted) {
        qCWarning(lcSystemProxy).noquote()
            << "cannot save the desktop's proxy settings: folder" << folder << "is not private";
        return false;
    }
    // QSaveFile writes to a temporary file and renames it on commit, so an earlier note is never
    // replaced by a partial one. Only the owner may read or write the file.
    QSaveFile file(_notePath);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(json) != json.size() || !file.commit()) {
        qCWarning(lcSystemProxy).noquote()
            << "cannot save the desktop's proxy settings:" << file.errorString();
        return false;
    }
    return true;
}

void GnomeSystemProxy::_removeNote() const
{
    // A note that is already gone is not an error; the warning comes only when the file still
    // exists.
    if (!QFile::remove(_notePath) && QFileInfo::exists(_notePath))
        qCWarning(lcSystemProxy).noquote() << "cannot remove" << _notePath;
}

std::unique_ptr<SystemProxy> makeSystemProxy()
{
    return std::make_unique<GnomeSystemProxy>();
}
