#include "platform/desktop_url_opener.h"

#include "platform/loopback_host.h"

#include <QDesktopServices>

bool DesktopUrlOpener::open(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") &&
        !(scheme == QLatin1String("http") && isLoopbackHost(url.host())))
        return false;
    return QDesktopServices::openUrl(url);
}
