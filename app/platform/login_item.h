#pragma once

// Whether the system starts the login-item launcher when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // Registers or removes the launcher; false when the system refused.
    virtual bool setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};
