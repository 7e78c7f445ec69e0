import QtQuick
import Velquin

// A 32 px soft-accent square holding a 17 px accent icon; in the danger
// colours for a destructive row.
Rectangle {
    property alias name: glyph.name
    property bool danger: false

    implicitWidth: 32
    implicitHeight: 32
    radius: 6
    color: danger ? Theme.scheme.dangerSoft : Theme.scheme.accentSoft
    Accessible.ignored: true

    Icon {
        id: glyph
        anchors.centerIn: parent
        width: 17
        height: 17
        color: parent.danger ? Theme.scheme.danger : Theme.scheme.accent
    }
}
