#pragma once

#include <QUrl>

// Opens web addresses in the user's browser: https addresses, and plain
// http ones only on a loopback host (a backend on this machine); and a
// mailto: address of one recipient, without fields, in the mail program.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // False when the address is not one of those or the system could not
    // open it.
    virtual bool open(const QUrl &url) = 0;
};
