#pragma once

#include "platform/login_item.h"

#include <QString>
#include <optional>

// The login item as an XDG autostart entry: a desktop entry in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset) that starts the
// launcher by its absolute path. Enabling writes the entry atomically;
// disabling removes it.
class XdgLoginItem final : public LoginItem {
public:
    // appName names the entry; launcherPath is the launcher's absolute path.
    XdgLoginItem(const QString &appName, const QString &launcherPath);

    bool setEnabled(bool enabled) override;
    bool isEnabled() const override;

    QString entryPath() const { return _entryPath; }
    // The Exec value that runs path with no arguments, quoted and escaped for
    // a desktop entry; nothing when path cannot be written there.
    static std::optional<QString> execValue(const QString &path);

private:
    QString _appName;
    QString _launcherPath;
    QString _entryPath;
};
