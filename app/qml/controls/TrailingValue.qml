import QtQuick
import Velquin

// A fixed value at the end of a row ("REALITY / Hysteria2", the version): a
// muted monospaced line whose box is as tall as its glyphs, so it centres on
// the row's title like everything else in the row.
VelquinLabel {
    font.family: "Velquin Mono"
    font.pixelSize: 12
    color: Theme.scheme.textMuted
    lineHeightMode: Text.ProportionalHeight
    lineHeight: 1.1
}
