#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppTextHolder;

// The support channels as the contact page lists them, highlighted first.
class ContactView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    // Each {name, value, highlighted, icon}.
    Q_PROPERTY(QVariantList channels READ channels NOTIFY changed)

public:
    explicit ContactView(AppTextHolder *text, QObject *parent = nullptr);

    QVariantList channels() const;

signals:
    void changed();

private:
    AppTextHolder *_text;
};
