import QtQuick
import QtQuick.Shapes
import Velquin

// A small line icon of the node and statistics pages, drawn on a 24-unit
// grid and scaled to its size.
Item {
    id: icon

    required property string name
    property real size: 18
    property color color: Theme.scheme.text
    property real strokeWidth: 2
    property color fill: "transparent"

    readonly property var paths: ({
            "search": "M11 4 a7 7 0 1 0 0.01 0 M16.2 16.2 L20 20",
            "refresh": "M20 12 a8 8 0 1 1 -2.34 -5.66 M20 4 L20 8.5 L15.5 8.5",
            "check": "M5 12.5 L10 17.5 L19 7",
            "chevronDown": "M6 9.5 L12 15.5 L18 9.5",
            "device": "M4 5 L20 5 L20 15 L4 15 Z M9 19 L15 19 M12 15 L12 19",
            "star": "M12 3 L14.7 8.6 L20.8 9.4 L16.4 13.6 L17.5 19.7 L12 16.8 L6.5 19.7 L7.6 13.6 L3.2 9.4 L9.3 8.6 Z"
        })

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Shape {
        width: 24
        height: 24
        scale: icon.size / 24
        transformOrigin: Item.TopLeft

        ShapePath {
            strokeColor: icon.color
            strokeWidth: icon.strokeWidth
            fillColor: icon.fill
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin

            PathSvg {
                path: icon.paths[icon.name] ?? ""
            }
        }
    }
}
