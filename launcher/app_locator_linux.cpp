#include "app_locator.h"

#include <QCoreApplication>
#include <QProcess>

QString locateMainApplication()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/velquin");
}

void openApplication(const QString &path, const QStringList &arguments, std::function<void()> done)
{
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // A missing or broken application is not the launcher's failure.
    process.startDetached();
    done();
}
