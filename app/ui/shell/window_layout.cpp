#include "ui/shell/window_layout.h"

#include "state/form_factor.h"

WindowLayout::WindowLayout(FormFactorHolder *formFactor, QObject *parent)
    : QObject(parent)
    , _formFactor(formFactor)
{
    connect(formFactor, &FormFactorHolder::changed, this, &WindowLayout::formFactorChanged);
}

void WindowLayout::setWidth(qreal width)
{
    if (qFuzzyCompare(width, _width))
        return;
    _width = width;
    emit widthChanged();
    _formFactor->setWindowWidth(width);
}

bool WindowLayout::desktop() const
{
    return _formFactor->state() == FormFactor::desktop;
}

int WindowLayout::sidebarWidth() const
{
    return desktop() ? 204 : 0;
}

MenuPlacement WindowLayout::placeMenu(const QRectF &button, const QSizeF &window, qreal topInset,
                                      qreal bottomInset, int items) const
{
    return placeMenuCard(button, window, topInset, bottomInset, items);
}
