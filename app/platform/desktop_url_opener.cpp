#include "platform/desktop_url_opener.h"

#include <QDesktopServices>

bool DesktopUrlOpener::open(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        return false;
    return QDesktopServices::openUrl(url);
}
