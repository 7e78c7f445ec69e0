import QtQuick
import Velquin

// The square logo mark at the given size: the white variant on the dark
// appearance.
Image {
    property int size: 28

    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    source: Theme.dark ? "qrc:/assets/logo-mark-white.svg" : "qrc:/assets/logo-mark.svg"
    Accessible.ignored: true
}
