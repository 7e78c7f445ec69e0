#pragma once

#include "platform/preferences.h"

#include <QHash>
#include <QVariant>

// Preferences kept in memory for tests; values can be seeded and inspected.
class InMemoryPreferences final : public Preferences {
public:
    std::optional<bool> boolValue(const QString &key) const override;
    std::optional<QString> textValue(const QString &key) const override;
    bool setBool(const QString &key, bool value) override;
    bool setText(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    // Everything stored, by key.
    QHash<QString, QVariant> values;
    // Every write fails and stores nothing, as on a full or read-only disk.
    bool refuseWrites = false;
};
