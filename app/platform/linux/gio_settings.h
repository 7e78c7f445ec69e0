#pragma once

// GIO's headers name a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QString>
#include <QStringList>

// The GSettings schemas of GNOME's proxy settings, the parent first.
const QStringList &gnomeProxySchemaIds();

// The installed schema of that id, or null; the caller owns the reference.
// GLib aborts on g_settings_new for a schema that is not installed, so every
// schema is looked up here first.
GSettingsSchema *installedSchema(const QString &id);

// text parsed as the value of key, of its type and within its range, or null.
// The caller owns the reference.
GVariant *keyValueFromText(GSettingsSchema *schema, const QString &key, const QString &text);
