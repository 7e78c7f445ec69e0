#pragma once

#include <QUrl>

// Opens web addresses in the user's browser. Only https addresses are opened.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // False when the address is not https or the system could not open it.
    virtual bool open(const QUrl &url) = 0;
};
