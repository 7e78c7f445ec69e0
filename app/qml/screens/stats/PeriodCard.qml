pragma ComponentBehavior: Bound

import QtQuick
import Velquin
import Velquin.Controls

// A period's figures: its label in a column labelWidth wide, then one equal column
// per figure, separated by thin lines; each shows its value and unit with
// its label beneath.
Item {
    id: card

    required property periodCard period
    property real labelWidth: 52

    implicitHeight: 78
    Accessible.role: Accessible.Grouping
    Accessible.name: period.label

    Shadow {
        box: face
    }

    Rectangle {
        id: face

        anchors.fill: parent
        radius: 14
        color: Theme.scheme.surface
        border.width: 1
        border.color: Theme.scheme.border
    }

    Text {
        id: label

        x: 16
        width: card.labelWidth
        anchors.verticalCenter: parent.verticalCenter
        text: card.period.label
        color: Theme.scheme.textSecondary
        font.family: "Velquin Manrope"
        font.weight: Font.Bold
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }

    Row {
        id: metrics

        anchors.left: label.right
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Repeater {
            model: card.period.metrics

            Item {
                id: column

                required property int index
                required property statMetric modelData

                width: metrics.width / card.period.metrics.length
                height: metrics.height
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + " " + modelData.value + " " + modelData.unit

                Rectangle {
                    width: 1
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    anchors.margins: 18
                    color: Theme.scheme.border
                }

                Column {
                    anchors.centerIn: parent
                    spacing: 4

                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 3

                        Text {
                            text: column.modelData.value
                            color: Theme.scheme.text
                            font.family: "Velquin Mono"
                            font.weight: Font.DemiBold
                            font.pixelSize: 16
                        }

                        Text {
                            anchors.baseline: parent.children[0].baseline
                            text: column.modelData.unit
                            color: Theme.scheme.textMuted
                            font.family: "Velquin Manrope"
                            font.weight: Font.DemiBold
                            font.pixelSize: 11
                        }
                    }

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: column.modelData.label
                        color: Theme.scheme.textMuted
                        font.family: "Velquin Manrope"
                        font.weight: Font.Medium
                        font.pixelSize: 12
                    }
                }
            }
        }
    }
}
