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

    void setDark(bool dark)
    {
        if (dark == _dark)
            return;
        _dark = dark;
        emit darkChanged(dark);
    }

private:
    bool _dark;
};
