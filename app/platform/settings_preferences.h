#pragma once

#include "platform/preferences.h"

#include <QSettings>

// Preferences in QSettings' native store for this application. Its folder
// and file are the user's alone: made so before the first write, and closed
// again when an earlier run left them open.
class SettingsPreferences : public Preferences {
public:
    SettingsPreferences();

    std::optional<bool> boolValue(const QString &key) const override;
    std::optional<QString> textValue(const QString &key) const override;
    bool setBool(const QString &key, bool value) override;
    bool setText(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    bool _write(const QString &key, const QVariant &value);

    QSettings _settings;
};
