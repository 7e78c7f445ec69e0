#pragma once

#include "platform/url_opener.h"

// Opens https addresses in the user's default browser.
class DesktopUrlOpener : public UrlOpener {
public:
    bool open(const QUrl &url) override;
};
