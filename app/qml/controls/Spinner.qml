import QtQuick
import QtQuick.Shapes
import Velquin

// A small turning arc; it turns only while it is visible in a shown window.
Item {
    id: spinner

    property real size: 18
    property color color: Theme.scheme.accent

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Animation

    Shape {
        id: arc

        anchors.fill: parent

        ShapePath {
            strokeColor: spinner.color
            strokeWidth: Math.max(2, spinner.size / 9)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: spinner.size / 2
                centerY: spinner.size / 2
                radiusX: spinner.size / 2 - 2
                radiusY: spinner.size / 2 - 2
                startAngle: 0
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.visible && spinner.Window.window !== null
                     && spinner.Window.window.visibility !== Window.Hidden
                     && spinner.Window.window.visibility !== Window.Minimized
        }
    }
}
