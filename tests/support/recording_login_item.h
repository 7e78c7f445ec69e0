#pragma once

#include "platform/login_item.h"

#include <QList>

// A login item for tests: remembers every request and can be told to refuse.
class RecordingLoginItem final : public LoginItem {
public:
    bool setEnabled(bool enabled) override
    {
        requests.append(enabled);
        if (refuse)
            return false;
        _enabled = enabled;
        return true;
    }
    bool isEnabled() const override { return _enabled; }

    // Every setEnabled argument, in order.
    QList<bool> requests;
    bool refuse = false;

private:
    bool _enabled = false;
};
