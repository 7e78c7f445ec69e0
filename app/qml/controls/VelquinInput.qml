import QtQuick
import QtQuick.Templates as T
import Velquin

// The bare text input that goes inside a VelquinFieldBox: no outline and no
// fill of its own, 12 px above and below the text, none at the sides. The
// frame draws borders and focus. It fills the width of its frame. Built on
// the template alone: the sign-in screen needs no control style.
T.TextField {
    id: input

    width: parent ? parent.width : implicitWidth
    implicitWidth: Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(contentHeight, placeholder.implicitHeight) + topPadding + bottomPadding
    leftPadding: 0
    rightPadding: 0
    topPadding: 12
    bottomPadding: 12
    verticalAlignment: TextInput.AlignVCenter
    color: Theme.scheme.text
    placeholderTextColor: Theme.scheme.textMuted
    selectionColor: Theme.scheme.accentBorder
    selectedTextColor: Theme.scheme.text
    font.family: VelquinText.body.family
    font.pixelSize: 15
    Accessible.name: placeholderText

    Text {
        id: placeholder

        x: input.leftPadding
        y: input.topPadding
        width: input.width - input.leftPadding - input.rightPadding
        height: input.height - input.topPadding - input.bottomPadding
        text: input.placeholderText
        textFormat: Text.PlainText
        font: input.font
        color: input.placeholderTextColor
        verticalAlignment: input.verticalAlignment
        elide: Text.ElideRight
        visible: !input.length && !input.preeditText
        Accessible.ignored: true
    }
}
