#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class FileChooser;
class Providers;
class ToastCenter;

// The contact page's diagnostics for support: the report of this run
// (diagnosticsText over the holders, the engine's version and the log) saved
// to a file the user picks through the platform's file chooser, or put on
// the clipboard; each told in a toast. The file is the user's alone (0600).
// An export ends when the file is written or the user cancels; while it
// runs, another is ignored. Never throws; never puts anything of the
// account (e-mail, device names, tokens) into the report.
class DiagnosticsView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // readLog yields this run's log; by default the diagnostic log's file.
    // Without a chooser nothing is exported.
    DiagnosticsView(Providers *providers, FileChooser *chooser, ToastCenter *toast,
                    std::function<QString()> readLog = {}, QObject *parent = nullptr);

    bool busy() const { return _busy; }

    Q_INVOKABLE void exportFile();
    Q_INVOKABLE void copy();

    // The report as it stands now.
    QCoro::Task<QString> report();

    // The last part of the diagnostic log's file, at most limit bytes.
    static QString readLogFile(qint64 limit);

signals:
    void busyChanged();

private:
    QCoro::Task<> _export();
    QCoro::Task<> _copy();
    QCoro::Task<QString> _engine();
    void _setBusy(bool busy);

    Providers *_providers;
    FileChooser *_chooser;
    ToastCenter *_toast;
    std::function<QString()> _readLog;
    bool _busy = false;
    // Asked once a run: the program does not change while the app runs.
    std::optional<QString> _engineLine;
};
