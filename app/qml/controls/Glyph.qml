import QtQuick
import Velquin

// An icon of the app's set (app/assets/icons) in a square of the given size.
Icon {
    property real size: 18

    implicitWidth: size
    implicitHeight: size
    color: Theme.scheme.text
    Accessible.ignored: true
}
