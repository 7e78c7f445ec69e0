#pragma once

#include "platform/url_opener.h"

// Opens addresses in the user's default browser, as UrlOpener says.
class DesktopUrlOpener : public UrlOpener {
public:
    bool open(const QUrl &url) override;
};
