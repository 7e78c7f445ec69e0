import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Velquin

// A pill-shaped button in one of four variants. Disabled, it is drawn at
// 45 % and ignores every press. Busy, it also ignores presses but stays at
// full strength with a small spinner before its label, so the work in
// progress reads. With expand it takes the width it is given (in a layout,
// all there is), otherwise the width of its label.
T.AbstractButton {
    id: control

    enum Variant { Primary, Outline, Ghost, Danger }

    property int variant: VelquinButton.Variant.Primary
    property bool expand: false
    property bool busy: false

    readonly property color fillColor: [Theme.scheme.accent, Theme.scheme.surface, "transparent",
        Theme.scheme.dangerSoft][variant]
    readonly property color labelColor: [Theme.scheme.onAccent, Theme.scheme.text,
        Theme.scheme.accent, Theme.scheme.danger][variant]

    opacity: enabled || busy ? 1 : 0.45
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitHeight: 44
    implicitWidth: implicitContentWidth + 44
    Layout.fillWidth: expand
    Accessible.role: Accessible.Button
    Accessible.name: text
    // Screen readers press through this action; the stock button ignores it.
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    background: Rectangle {
        radius: height / 2
        color: control.fillColor
        border.width: control.variant === VelquinButton.Variant.Outline ? 1.5 : 0
        border.color: Theme.scheme.borderStrong

        // Press and hover: the label's colour washed over the fill.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.labelColor
            opacity: control.pressed ? 0.16 : control.hovered ? 0.07 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }

        FocusRing {
            visible: control.visualFocus
            controlRadius: parent.radius
        }
    }

    // The spinner and its gap before the label while busy.
    readonly property int busyRoom: busy ? 24 : 0

    contentItem: Item {
        implicitWidth: control.busyRoom + labelMetrics.advanceWidth
        implicitHeight: 20

        Row {
            anchors.centerIn: parent
            spacing: 8

            Spinner {
                visible: control.busy
                anchors.verticalCenter: parent.verticalCenter
                size: 16
                color: control.labelColor
            }
            VelquinLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, control.availableWidth - control.busyRoom)
                text: control.text
                color: control.labelColor
                font.pixelSize: 15
                font.weight: Font.DemiBold
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
    }

    TextMetrics {
        id: labelMetrics

        font.family: "Velquin Manrope"
        font.pixelSize: 15
        font.weight: Font.DemiBold
        text: control.text
    }
}
