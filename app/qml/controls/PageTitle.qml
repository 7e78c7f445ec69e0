import QtQuick
import Velquin

// A page's title in the large heading style, under the mobile top bar.
Text {
    required property string title

    text: title
    color: Theme.scheme.text
    font.family: "Sora"
    font.weight: Font.DemiBold
    font.pixelSize: 30
    font.letterSpacing: -0.3
    lineHeight: 1.3
    elide: Text.ElideRight
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
