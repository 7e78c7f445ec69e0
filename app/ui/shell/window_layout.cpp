/*
 * Holds the width and safe insets that views read, emits only on a real change, and passes the
 * width on to the form-factor holder, whose changes decide desktop and sidebarWidth.
 */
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
    // Forwarded after widthChanged, so the form factor follows the width the window reports.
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

void WindowLayout::setSafeInsets(SafeInsets insets)
{
    if (insets == _insets)
        return;
    _insets = insets;
    emit safeInsetsChanged();
}

MenuPlacement WindowLayout::placeMenu(const QRectF &button, const QSizeF &window, int items) const
{
    return placeMenuCard(button, window, _insets.top, _insets.bottom, items);
}
