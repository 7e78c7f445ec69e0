import QtQuick
import Velquin
import Velquin.Controls

// The large round button of the connect page. Off: the surface with a dashed
// ring, the power icon and the label; connecting: the accent fill, a turning
// loader and a spinning arc; on: green, with the elapsed time. Fill, glow and
// size change over 360 ms. A tap reports in every phase; the button never
// disables itself. Nothing turns unless the window shows it connecting.
Pressable {
    id: button

    // ConnectionView.Phase.
    required property int phase
    // "CONNECT": shown when off, and the accessible name in every phase.
    required property string label
    required property string secureLabel
    required property string elapsed
    property real size: 176

    readonly property bool connecting: phase === ConnectionView.Connecting
    readonly property bool connected: phase === ConnectionView.On
    readonly property color fill: connected ? Theme.scheme.success
                                            : connecting ? Theme.scheme.accent
                                                         : Theme.scheme.surface
    // What is drawn on the accent or success fill: white, as designed, or
    // the on-accent colour when the system asks for more contrast.
    readonly property color onFill: Theme.highContrast ? Theme.scheme.onAccent : "white"
    // One turn of the loader and the arc, 0 to 1.
    property real turn

    implicitWidth: size
    implicitHeight: size
    text: label
    Behavior on size { NumberAnimation { duration: 360; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1] } }

    // Thirty steps a second are smooth enough for a turning arc and cost half
    // of following every frame in the software renderer (bench/connect_button).
    Timer {
        interval: 33
        repeat: true
        running: button.connecting && button.visible && button.Window.window !== null
                 && button.Window.window.visible
        onTriggered: button.turn = (button.turn + interval / 1400) % 1
    }

    background: Item {
        // The medium shadow when off; the large one with a glow otherwise.
        GlowDisc {
            anchors.centerIn: parent
            diameter: button.size
            color: "#142D1E14"
            blur: 14
            yOffset: 4
            opacity: button.connecting || button.connected ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 360 } }
        }
        GlowDisc {
            anchors.centerIn: parent
            diameter: button.size
            color: "#1F2D1E14"
            blur: 32
            yOffset: 12
            opacity: button.connecting || button.connected ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 360 } }
        }
        GlowDisc {
            anchors.centerIn: parent
            diameter: button.size
            color: Qt.rgba(Theme.scheme.accent.r, Theme.scheme.accent.g, Theme.scheme.accent.b, 0.18)
            blur: 24
            spread: 9
            opacity: button.connecting ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 360 } }
        }
        GlowDisc {
            anchors.centerIn: parent
            diameter: button.size
            color: Qt.rgba(Theme.scheme.success.r, Theme.scheme.success.g, Theme.scheme.success.b, 0.18)
            blur: 24
            spread: 9
            opacity: button.connected ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 360 } }
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: button.fill
            Behavior on color { ColorAnimation { duration: 360; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1] } }

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "white"
                opacity: button.pressed ? 0.12 : button.hovered ? 0.05 : 0
            }
        }

        // The arc is painted once and turned: cheaper in the software
        // renderer than painting it anew each step (bench/connect_button).
        ConnectRing {
            anchors.centerIn: parent
            width: button.size - 16
            height: width
            phase: button.phase
            // The light appearance's fixed track; in the dark a light line
            // at low strength, which sits in the surface instead of glaring.
            trackColor: Theme.dark ? Theme.scheme.borderStrong : Theme.scheme.border
            rotation: button.connecting ? button.turn * 360 : 0
        }

        FocusRing {
            visible: button.visualFocus
            controlRadius: width / 2
        }
    }

    contentItem: Item {
        Column {
            anchors.centerIn: parent
            spacing: 6
            visible: !button.connecting

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 50
                height: 50
                name: "power"
                color: button.connected ? button.onFill : Theme.scheme.accent
            }

            VelquinLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !button.connected
                text: button.label
                color: Theme.scheme.accent
                font.pixelSize: 13
                font.weight: Font.Bold
                font.letterSpacing: 1.2
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: button.connected
                text: button.elapsed
                color: button.onFill
                font.family: "Velquin Mono"
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }

            VelquinLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: button.connected
                text: button.secureLabel
                color: button.onFill
                opacity: 0.85
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 1.2
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1
            }
        }

        Icon {
            anchors.centerIn: parent
            visible: button.connecting
            width: 50
            height: 50
            name: "loader-circle"
            color: button.onFill
            rotation: button.turn * 360
        }
    }
}
