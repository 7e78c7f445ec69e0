#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// Where the menu card of an adaptive menu button opens, in window coordinates.
struct MenuPlacement {
    Q_GADGET
    QML_VALUE_TYPE(menuPlacement)
    Q_PROPERTY(qreal x MEMBER x CONSTANT)
    Q_PROPERTY(qreal y MEMBER y CONSTANT)
    Q_PROPERTY(qreal width MEMBER width CONSTANT)
    Q_PROPERTY(qreal height MEMBER height CONSTANT)
    Q_PROPERTY(qreal rowHeight MEMBER rowHeight CONSTANT)
    Q_PROPERTY(bool down MEMBER down CONSTANT)

public:
    qreal x = 0;
    qreal y = 0;
    qreal width = 0;
    qreal height = 0;
    qreal rowHeight = 0;
    // Opens below the button (true) or above it.
    bool down = true;

    bool operator==(const MenuPlacement &) const = default;
};

// The card for `items` rows of the button at `button` in a window of the
// given size with the given safe insets: right edges aligned and kept 8 from
// both window edges; 6 below the button when there is room for it (or no
// more room above), else 6 above it but never above the top inset plus 8.
MenuPlacement placeMenuCard(const QRectF &button, const QSizeF &window, qreal topInset,
                            qreal bottomInset, int items);
