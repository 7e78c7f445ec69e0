/*
 * Reports dark mode and high contrast from values the test sets. Each setter emits its change
 * signal only when the value actually changes, so repeating a value emits nothing.
 */
#pragma once

#include "platform/system_appearance.h"

// A system appearance for tests, switched by the test itself.
class FixedSystemAppearance final : public SystemAppearance {
    Q_OBJECT
public:
    explicit FixedSystemAppearance(bool dark = false, QObject *parent = nullptr)
        : SystemAppearance(parent)
        , _dark(dark)
    {
    }

    bool dark() const override { return _dark; }
    bool highContrast() const override { return _highContrast; }

    void setDark(bool dark)
    {
        if (dark == _dark)
            return;
        _dark = dark;
        emit darkChanged(dark);
    }

    void setHighContrast(bool high)
    {
        if (high == _highContrast)
            return;
        _highContrast = high;
        emit highContrastChanged(high);
    }

private:
    // Starts from the constructor's argument; high contrast always starts off.
    bool _dark;
    bool _highContrast = false;
};
