#pragma once

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <sys/stat.h>

// The velquin program of this build.
inline QString appPath()
{
    return qEnvironmentVariable("VELQUIN_BIN_DIR") + QStringLiteral("/velquin");
}

inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

inline bool portTaken(quint16 port)
{
    QTcpServer probe;
    return !probe.listen(QHostAddress::LocalHost, port);
}

// A velquin process on its own instance port, home and runtime folder
// (home/run), offscreen, so tests never meet a Velquin the user runs.
class AppProcess : public QProcess {
public:
    AppProcess(quint16 port, const QString &home)
    {
        const QString runtime = QDir(home).filePath(QStringLiteral("run"));
        ::mkdir(QFile::encodeName(runtime).constData(), 0700);
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELQUIN_INSTANCE_PORT"), QString::number(port));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        setProcessEnvironment(environment);
        setProgram(appPath());
    }
    ~AppProcess() override
    {
        if (state() != NotRunning) {
            kill();
            waitForFinished(2000);
        }
    }
};
