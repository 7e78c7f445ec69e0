#pragma once

#include "services/update_checker.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppTextHolder;
class UrlOpener;

// The update dialog's content and actions. It lives with the app, not with
// the page that asked, so a mandatory update stays on screen until it is
// acted on, also across hiding the window to the tray and showing it again.
class UpdatePrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(bool mandatory READ mandatory NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)

public:
    UpdatePrompt(AppTextHolder *text, UrlOpener *opener, QObject *parent = nullptr);

    bool isOpen() const { return _info.has_value(); }
    bool mandatory() const { return _info && _info->forceUpdate; }
    QString title() const;
    QString notes() const;

    void show(AppUpdateInfo info);

    // "Later": closes unless the update is mandatory. Esc and a click beside
    // the dialog take this path too.
    Q_INVOKABLE void later();
    // Opens this platform's download in the browser when there is an https
    // address, then closes, mandatory or not.
    Q_INVOKABLE void download();

signals:
    void changed();

private:
    AppTextHolder *_text;
    UrlOpener *_opener;
    std::optional<AppUpdateInfo> _info;
};
