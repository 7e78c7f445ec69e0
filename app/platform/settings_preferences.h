#pragma once

#include "platform/preferences.h"

#include <QSettings>

// Preferences in QSettings' native store for this application.
class SettingsPreferences : public Preferences {
public:
    std::optional<bool> boolValue(const QString &key) const override;
    std::optional<QString> textValue(const QString &key) const override;
    bool setBool(const QString &key, bool value) override;
    bool setText(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    bool _write(const QString &key, const QVariant &value);

    QSettings _settings;
};
