#pragma once

#include <QString>
#include <memory>

// Whether the system starts the login-item launcher when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // Registers or removes the launcher; false when the system refused.
    virtual bool setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};

// The login item of the system this build runs on, registering the launcher
// of the application named appName whose executable sits in appDir.
std::unique_ptr<LoginItem> makeSystemLoginItem(const QString &appName, const QString &appDir);
