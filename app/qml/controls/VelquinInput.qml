import QtQuick
import QtQuick.Controls.Basic
import Velquin

// The bare text input that goes inside a VelquinFieldBox: no outline and no
// fill of its own, 12 px above and below the text, none at the sides. The
// frame draws borders and focus. It fills the width of its frame.
TextField {
    id: input

    width: parent ? parent.width : implicitWidth
    leftPadding: 0
    rightPadding: 0
    topPadding: 12
    bottomPadding: 12
    background: null
    color: Theme.scheme.text
    placeholderTextColor: Theme.scheme.textMuted
    selectionColor: Theme.scheme.accentBorder
    selectedTextColor: Theme.scheme.text
    font.family: VelquinText.body.family
    font.pixelSize: 15
    Accessible.name: placeholderText
}
