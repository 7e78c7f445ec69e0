#include "in_memory_preferences.h"

std::optional<bool> InMemoryPreferences::boolValue(const QString &key) const
{
    const QVariant value = values.value(key);
    if (value.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<QString> InMemoryPreferences::textValue(const QString &key) const
{
    const QVariant value = values.value(key);
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void InMemoryPreferences::setBool(const QString &key, bool value)
{
    values.insert(key, value);
}

void InMemoryPreferences::setText(const QString &key, const QString &value)
{
    values.insert(key, value);
}

void InMemoryPreferences::remove(const QString &key)
{
    values.remove(key);
}
