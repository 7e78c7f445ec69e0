import QtQuick
import Velquin

// The heading above a ListCard.
VelquinLabel {
    color: Theme.scheme.textSecondary
    font.pixelSize: 13
    font.weight: Font.Bold
    lineHeightMode: Text.ProportionalHeight
    lineHeight: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
