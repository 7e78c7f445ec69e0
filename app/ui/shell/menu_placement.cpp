/*
 * Computes a menu card's geometry in one pure function from the button, the window size, the
 * insets and the row count. Width and row height are fixed, height follows the rows, and x follows
 * the button's right edge. The function then decides whether the card opens below the button or
 * above it.
 */
#include "ui/shell/menu_placement.h"

#include <algorithm>

namespace {
constexpr qreal cardWidth = 208;
constexpr qreal rowHeight = 44;
constexpr qreal cardPadding = 10;
constexpr qreal gap = 6;
constexpr qreal edgeMargin = 8;
} // namespace

MenuPlacement placeMenuCard(const QRectF &button, const QSizeF &window, qreal topInset,
                            qreal bottomInset, int items)
{
    MenuPlacement card;
    card.width = cardWidth;
    card.rowHeight = rowHeight;
    // A negative count counts as zero, leaving just the padding; 3 rows give 3×44+10 = 142.
    card.height = std::max(items, 0) * rowHeight + cardPadding;
    // The left margin wins in a window too narrow for both.
    card.x = std::max(std::min(button.right() - cardWidth, window.width() - edgeMargin - cardWidth),
                      edgeMargin);

    const qreal spaceBelow = window.height() - bottomInset - edgeMargin - button.bottom();
    const qreal spaceAbove = button.top() - topInset - edgeMargin;
    // Below wins when card plus gap fit there, or when below has at least as much room as above.
    // For example, 100 below and 80 above with a 142 card still opens down.
    card.down = spaceBelow >= card.height + gap || spaceBelow >= spaceAbove;
    card.y = card.down ? button.bottom() + gap
                       : std::max(button.top() - gap - card.height, topInset + edgeMargin);
    return card;
}
