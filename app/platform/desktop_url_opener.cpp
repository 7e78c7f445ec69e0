/*
 * Opens a URL through the desktop's default handler only when it is a mailto with a single address
 * and no query, fragment or comma, or an https URL with a host, or http to a loopback host; any
 * other URL returns false and nothing is opened.
 */
#include "platform/desktop_url_opener.h"

#include "platform/loopback_host.h"

#include <QDesktopServices>

bool DesktopUrlOpener::open(const QUrl &url)
{
    // A subject, body or second recipient could be slipped into a mail.
    if (url.isValid() && url.scheme().toLower() == QLatin1String("mailto"))
        return !url.hasQuery() && !url.hasFragment() && url.path().count(QLatin1Char('@')) == 1 &&
               !url.path().contains(QLatin1Char(',')) && QDesktopServices::openUrl(url);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") &&
        !(scheme == QLatin1String("http") && isLoopbackHost(url.host())))
        return false;
    return QDesktopServices::openUrl(url);
}
