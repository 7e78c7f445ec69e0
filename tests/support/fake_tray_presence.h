#pragma once

#include "platform/tray_presence.h"

#include <utility>

// A desktop's tray for tests: absent until the test makes it appear.
class FakeTrayPresence final : public TrayPresence {
    Q_OBJECT
public:
    using TrayPresence::TrayPresence;

    bool present() const override { return _present; }

    void appear()
    {
        if (std::exchange(_present, true))
            return;
        emit appeared();
    }

private:
    bool _present = false;
};
