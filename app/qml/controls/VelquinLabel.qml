import QtQuick
import Velquin

// Text in one of the named styles, in the text colour unless told otherwise.
// Plain text only: what it shows may come from outside.
Text {
    property velquinTextStyle textStyle: VelquinText.body

    color: Theme.scheme.text
    textFormat: Text.PlainText
    font.family: textStyle.family
    font.weight: textStyle.weight
    font.pixelSize: textStyle.size
    font.letterSpacing: textStyle.letterSpacing
    lineHeight: textStyle.lineHeight
    lineHeightMode: Text.FixedHeight
}
