#pragma once

#include "platform/system_appearance.h"

// The application's effective appearance (Aqua or Dark Aqua), followed
// through key-value observation of the application object, and the
// system's "Increase contrast", followed through the workspace's
// display-options notification.
class MacSystemAppearance final : public SystemAppearance {
    Q_OBJECT
public:
    explicit MacSystemAppearance(QObject *parent = nullptr);
    ~MacSystemAppearance() override;

    bool dark() const override { return _dark; }
    bool highContrast() const override { return _highContrast; }

    // Called by the observer when the effective appearance changed.
    void _update();

private:
    bool _dark = false;
    bool _highContrast = false;
    // The Objective-C observer, retained.
    void *_observer = nullptr;
};
