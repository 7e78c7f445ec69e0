/*
 * Keeps preferences as QVariants in the public values hash. A read returns a value only when its
 * stored type matches the kind asked for, and every write is rejected while refuseWrites is set.
 */
#include "in_memory_preferences.h"

std::optional<bool> InMemoryPreferences::boolValue(const QString &key) const
{
    const QVariant value = values.value(key);
    // A missing key reads as nullopt. So does a key seeded with another type, such as an int,
    // which is not converted.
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

bool InMemoryPreferences::setBool(const QString &key, bool value)
{
    if (refuseWrites)
        return false;
    values.insert(key, value);
    return true;
}

bool InMemoryPreferences::setText(const QString &key, const QString &value)
{
    if (refuseWrites)
        return false;
    values.insert(key, value);
    return true;
}

void InMemoryPreferences::remove(const QString &key)
{
    // Ignores refuseWrites and has no result with which to report a failure.
    values.remove(key);
}
