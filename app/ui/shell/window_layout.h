#pragma once

#include "ui/shell/menu_placement.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class FormFactorHolder;

// The window's form factor as views read it, and the geometry rules that
// depend on the window: the sidebar's width and the menu card's placement.
// The main window reports its width here.
class WindowLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool desktop READ desktop NOTIFY formFactorChanged)
    // The navigation sidebar's width: 204 on the desktop, none on mobile.
    Q_PROPERTY(int sidebarWidth READ sidebarWidth NOTIFY formFactorChanged)

public:
    explicit WindowLayout(FormFactorHolder *formFactor, QObject *parent = nullptr);

    qreal width() const { return _width; }
    void setWidth(qreal width);
    bool desktop() const;
    int sidebarWidth() const;

    Q_INVOKABLE MenuPlacement placeMenu(const QRectF &button, const QSizeF &window, qreal topInset,
                                        qreal bottomInset, int items) const;

signals:
    void widthChanged();
    void formFactorChanged();

private:
    FormFactorHolder *_formFactor;
    qreal _width = 0;
};
