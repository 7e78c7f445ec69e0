import QtQuick
import Velquin

// A 32 px soft-accent square holding a 17 px accent icon.
Rectangle {
    property alias name: glyph.name

    implicitWidth: 32
    implicitHeight: 32
    radius: 6
    color: Theme.scheme.accentSoft
    Accessible.ignored: true

    Icon {
        id: glyph
        anchors.centerIn: parent
        width: 17
        height: 17
        color: Theme.scheme.accent
    }
}
