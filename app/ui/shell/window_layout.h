#pragma once

#include "ui/shell/menu_placement.h"
#include "ui/shell/safe_area.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class FormFactorHolder;

// The window's form factor as views read it, and the geometry rules that
// depend on the window: the sidebar's width, the safe insets and the menu
// card's placement. The main window reports its width here, and the safe
// area watcher its insets.
class WindowLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool desktop READ desktop NOTIFY formFactorChanged)
    // The navigation sidebar's width: 204 on the desktop, none on mobile.
    Q_PROPERTY(int sidebarWidth READ sidebarWidth NOTIFY formFactorChanged)
    // How far the screen's bars reach into the window from the top and the
    // bottom; the mobile shell keeps clear of the top one.
    Q_PROPERTY(qreal safeTop READ safeTop NOTIFY safeInsetsChanged)
    Q_PROPERTY(qreal safeBottom READ safeBottom NOTIFY safeInsetsChanged)

public:
    explicit WindowLayout(FormFactorHolder *formFactor, QObject *parent = nullptr);

    qreal width() const { return _width; }
    void setWidth(qreal width);
    bool desktop() const;
    int sidebarWidth() const;
    qreal safeTop() const { return _insets.top; }
    qreal safeBottom() const { return _insets.bottom; }
    void setSafeInsets(SafeInsets insets);

    // The menu card of the button at `button` in a window of the given size,
    // inside the safe insets.
    Q_INVOKABLE MenuPlacement placeMenu(const QRectF &button, const QSizeF &window,
                                        int items) const;

signals:
    void widthChanged();
    void formFactorChanged();
    void safeInsetsChanged();

private:
    FormFactorHolder *_formFactor;
    qreal _width = 0;
    SafeInsets _insets;
};
