#pragma once

#include "platform/login_item.h"

#include <QString>

// The login item as a Service Management registration of the launcher bundle
// in Contents/Library/LoginItems, known by its bundle identifier.
class SmLoginItem final : public LoginItem {
public:
    explicit SmLoginItem(const QString &launcherBundleId);

    bool setEnabled(bool enabled) override;
    bool isEnabled() const override;

private:
    QString _launcherBundleId;
};
