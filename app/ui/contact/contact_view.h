#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppTextHolder;
class ToastCenter;
class UrlOpener;

// The support channels as the contact page lists them, highlighted first.
// Each opens what it names (a Telegram or LINE page over https, a mail to
// the address) through the desktop's opener, and copies its value to the
// clipboard; a copy, and a link that cannot be opened, are told in a toast.
// A value that does not make a well-formed address of its kind opens nothing.
class ContactView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    // Each {name, value, highlighted, icon}.
    Q_PROPERTY(QVariantList channels READ channels NOTIFY changed)

public:
    enum class Channel { telegram, line, email };

    ContactView(AppTextHolder *text, UrlOpener *opener, ToastCenter *toast,
                QObject *parent = nullptr);

    QVariantList channels() const;

    // The channel of that row opened, or its value copied.
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void copy(int row);

    // What a channel's value opens: https://t.me/<handle>,
    // https://line.me/R/ti/p/@<id>, mailto:<address>; nothing for a value
    // that is not one of those.
    static std::optional<QUrl> linkOf(Channel channel, const QString &value);

signals:
    void changed();

private:
    AppTextHolder *_text;
    UrlOpener *_opener;
    ToastCenter *_toast;
};
