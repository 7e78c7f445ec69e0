/*
 * Maps a logical window width to the mobile or desktop layout and holds the current value.
 * Reported widths emit changed only when they cross the threshold.
 */
#include "state/form_factor.h"

namespace {
constexpr qreal desktopFromWidth = 680;
}

QString toString(FormFactor formFactor)
{
    return formFactor == FormFactor::desktop ? QStringLiteral("FormFactor.desktop")
                                             : QStringLiteral("FormFactor.mobile");
}

FormFactor formFactorForWidth(qreal logicalWidth)
{
    // The bound is inclusive: a width of 680 gives desktop, and 679.5 gives mobile.
    return logicalWidth >= desktopFromWidth ? FormFactor::desktop : FormFactor::mobile;
}

void FormFactorHolder::setWindowWidth(qreal logicalWidth)
{
    const FormFactor next = formFactorForWidth(logicalWidth);
    if (next == _state)
        return;
    _state = next;
    emit changed();
}
