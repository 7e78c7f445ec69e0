import QtQuick
import Velquin

// Stands in for a screen that is not built yet, naming it.
Item {
    id: page

    required property string name

    Accessible.role: Accessible.StaticText
    Accessible.name: name

    Text {
        anchors.centerIn: parent
        text: page.name
        color: Theme.scheme.textMuted
        font.pixelSize: 16
    }
}
