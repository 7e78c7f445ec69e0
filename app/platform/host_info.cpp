#include "platform/host_info.h"

#include "build_settings.h"

#include <QSysInfo>

QString packageVersion()
{
    return QStringLiteral(VELQUIN_PACKAGE_VERSION);
}

QString localHostName()
{
    return QSysInfo::machineHostName();
}
