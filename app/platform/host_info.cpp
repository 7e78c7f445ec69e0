/*
 * Gives the version and desktop id fixed by the build settings, and the host name as Qt reports
 * it.
 */
#include "platform/host_info.h"

#include "build_settings.h"

#include <QSysInfo>

QString packageVersion()
{
    return QStringLiteral(VELQUIN_PACKAGE_VERSION);
}

QString desktopAppId()
{
    return QStringLiteral(VELQUIN_APP_ID);
}

QString localHostName()
{
    return QSysInfo::machineHostName();
}
