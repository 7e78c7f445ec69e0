#include "platform/settings_preferences.h"

#include "platform/private_folder.h"

#include <QFileInfo>

SettingsPreferences::SettingsPreferences()
{
#ifndef Q_OS_DARWIN
    // The folder is this app's own (macOS keeps every app's file in one
    // shared folder, guarded by the system). A file that is there keeps its
    // mode when QSettings rewrites it.
    const QFileInfo file(_settings.fileName());
    if (makeOwnFolderPrivate(file.absolutePath()))
        makeOwnFilePrivate(file.absoluteFilePath());
#endif
}

std::optional<bool> SettingsPreferences::boolValue(const QString &key) const
{
    const QVariant value = _settings.value(key);
    // Stores that keep only text give "true"/"false" back as text.
    if (!value.isValid() || !value.canConvert<bool>())
        return std::nullopt;
    return value.toBool();
}

std::optional<QString> SettingsPreferences::textValue(const QString &key) const
{
    const QVariant value = _settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

bool SettingsPreferences::setBool(const QString &key, bool value)
{
    return _write(key, value);
}

bool SettingsPreferences::setText(const QString &key, const QString &value)
{
    return _write(key, value);
}

bool SettingsPreferences::_write(const QString &key, const QVariant &value)
{
    // A QSettings keeps the first error it met for good, so each write asks
    // a fresh one (they share the file's cache) whether the file took it.
    QSettings settings;
    settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void SettingsPreferences::remove(const QString &key)
{
    _settings.remove(key);
}
