/*
 * Helpers over GIO's GSettings schema API: the list of GNOME proxy schema ids, a lookup that
 * yields null for a schema that is not installed, and a parser that turns saved text back into a
 * key's value.
 */
#include "platform/linux/gio_settings.h"

const QStringList &gnomeProxySchemaIds()
{
    // Built once on first use. The parent schema comes first.
    static const QStringList ids = {
        QStringLiteral("org.gnome.system.proxy"),
        QStringLiteral("org.gnome.system.proxy.http"),
        QStringLiteral("org.gnome.system.proxy.https"),
        QStringLiteral("org.gnome.system.proxy.ftp"),
        QStringLiteral("org.gnome.system.proxy.socks"),
    };
    return ids;
}

GSettingsSchema *installedSchema(const QString &id)
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (source == nullptr)
        return nullptr;
    // TRUE also searches the parent sources, so a schema installed anywhere on the default source
    // is found.
    return g_settings_schema_source_lookup(source, id.toUtf8().constData(), TRUE);
}

GVariant *keyValueFromText(GSettingsSchema *schema, const QString &key, const QString &text)
{
    const QByteArray keyName = key.toUtf8();
    // The key is checked first, because g_settings_schema_get_key requires the key to exist.
    if (!g_settings_schema_has_key(schema, keyName.constData()))
        return nullptr;
    g_autoptr(GSettingsSchemaKey) schemaKey =
        g_settings_schema_get_key(schema, keyName.constData());
    const QByteArray utf8 = text.toUtf8();
    const char *end = utf8.constData() + utf8.size();
    // The text is parsed as the key's own type, so text without type annotations reads back
    // correctly. For an int key "8080" gives int32 8080; a string key needs quotes, as in
    // "'manual'".
    g_autoptr(GVariant) value = g_variant_parse(g_settings_schema_key_get_value_type(schemaKey),
                                                utf8.constData(), end, nullptr, nullptr);
    if (value == nullptr || !g_settings_schema_key_range_check(schemaKey, value))
        return nullptr;
    // Ownership leaves the autoptr here, so the value is not unreferenced on return.
    return static_cast<GVariant *>(g_steal_pointer(&value));
}
