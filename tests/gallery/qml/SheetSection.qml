import QtQuick
import Velquin

// A titled group of the controls sheet.
Column {
    id: section

    required property string title

    spacing: 12

    Text {
        text: section.title
        color: Theme.scheme.textMuted
        font.family: "Velquin Mono"
        font.pixelSize: 12
    }
}
