pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velquin
import Velquin.Controls

// How to reach support: the intro, the channels with their handles, and the
// support hours. Nothing here opens a link or copies anything.
SubScaffold {
    id: page

    title: app.text.contactTitle

    PageColumn {
        id: column

        anchors.fill: parent

        VelquinLabel {
            width: parent.width
            text: page.app.text.contactIntro
            color: Theme.scheme.textSecondary
            wrapMode: Text.Wrap
            lineHeightMode: Text.ProportionalHeight
            lineHeight: page.embedded ? 1.5 : 1.6
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Repeater {
            model: page.app.contact.channels

            delegate: Item {
                id: channel

                required property var modelData
                readonly property bool highlighted: modelData.highlighted

                width: column.columnWidth
                implicitHeight: 68
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.name + ", " + modelData.value

                Shadow {
                    box: face
                }

                Rectangle {
                    id: face

                    anchors.fill: parent
                    radius: 14
                    color: !page.embedded && channel.highlighted ? Theme.scheme.accentSoft
                                                                 : Theme.scheme.surface
                    border.width: 1
                    border.color: !page.embedded && channel.highlighted ? Theme.scheme.accentBorder
                                                                        : Theme.scheme.border
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 12

                    Rectangle {
                        width: 36
                        height: 36
                        radius: 8
                        color: channel.highlighted
                               ? (page.embedded ? Theme.scheme.accentSoft : Theme.scheme.accent)
                               : Theme.scheme.bgSubtle

                        Icon {
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            name: channel.modelData.icon
                            color: channel.highlighted
                                   ? (page.embedded ? Theme.scheme.accent : "white")
                                   : (page.embedded ? Theme.scheme.textSecondary : Theme.scheme.accent)
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        VelquinLabel {
                            Layout.fillWidth: true
                            text: channel.modelData.name
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                        }
                        VelquinLabel {
                            Layout.fillWidth: true
                            text: channel.modelData.value
                            textStyle: VelquinText.caption
                            color: Theme.scheme.textMuted
                        }
                    }
                    Icon {
                        width: 18
                        height: 18
                        name: "chevron-right"
                        color: Theme.scheme.textMuted
                    }
                }
            }
        }

        Rectangle {
            id: hours
            width: parent.width
            implicitHeight: hoursRow.implicitHeight + 28
            radius: 14
            color: page.embedded ? Theme.scheme.bgSubtle : Theme.scheme.surface
            border.width: page.embedded ? 0 : 1
            border.color: Theme.scheme.border
            Accessible.role: Accessible.StaticText
            Accessible.name: hoursTitle.text + ", " + hoursLine.text

            RowLayout {
                id: hoursRow
                anchors.fill: parent
                anchors.margins: 14
                spacing: 12

                Icon {
                    visible: page.embedded
                    width: 18
                    height: 18
                    name: "clock"
                    color: Theme.scheme.accent
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    VelquinLabel {
                        id: hoursTitle
                        Layout.fillWidth: true
                        text: page.app.text.pick("服务时间", "Support hours")
                        font.pixelSize: page.embedded ? 14 : 12
                        font.weight: Font.DemiBold
                        color: page.embedded ? Theme.scheme.textSecondary : Theme.scheme.textMuted
                    }
                    VelquinLabel {
                        id: hoursLine
                        Layout.fillWidth: true
                        text: page.app.text.pick("每日 9:00 – 24:00 (GMT+8)", "Daily 9:00 – 24:00 (GMT+8)")
                        textStyle: VelquinText.caption
                        font.pixelSize: page.embedded ? 12 : 14
                        font.weight: page.embedded ? Font.Normal : Font.DemiBold
                        color: page.embedded ? Theme.scheme.textMuted : Theme.scheme.text
                    }
                }
            }
        }
    }
}
