#include "platform/settings_preferences.h"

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

void SettingsPreferences::setBool(const QString &key, bool value)
{
    _settings.setValue(key, value);
}

void SettingsPreferences::setText(const QString &key, const QString &value)
{
    _settings.setValue(key, value);
}

void SettingsPreferences::remove(const QString &key)
{
    _settings.remove(key);
}
