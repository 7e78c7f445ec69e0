pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velquin
import Velquin.Controls

// How to reach support: the intro, the channels with their handles (each
// opens what it names, and its value can be copied), the support hours, and
// the diagnostics a user can hand to support.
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
                required property int index
                readonly property bool highlighted: modelData.highlighted

                width: column.columnWidth
                implicitHeight: 68

                Shadow {
                    box: face
                }

                Rectangle {
                    id: face

                    anchors.fill: parent
                    radius: 14
                    color: !page.embedded && channel.highlighted ? Theme.scheme.accentSoft
                                                                 : card.hovered ? Theme.scheme.bgSubtle
                                                                                : Theme.scheme.surface
                    border.width: card.visualFocus ? 2 : 1
                    border.color: card.visualFocus ? Theme.scheme.focusRing
                                                   : !page.embedded && channel.highlighted
                                                     ? Theme.scheme.accentBorder : Theme.scheme.border

                    // The phone's touch feedback; the desktop has its hover.
                    TouchRipple {
                        visible: !page.embedded
                        control: card
                        radius: face.radius
                    }
                }

                // The whole card opens the channel; the copy button sits on it.
                Pressable {
                    id: card

                    objectName: "contactChannel"
                    anchors.fill: parent
                    text: channel.modelData.name + ", " + channel.modelData.value
                    onClicked: page.app.contact.open(channel.index)

                    contentItem: RowLayout {
                        spacing: 12

                        Rectangle {
                            Layout.leftMargin: 4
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
                            Layout.rightMargin: 44
                            Layout.preferredWidth: 16
                            Layout.preferredHeight: 16
                            name: "external-link"
                            color: Theme.scheme.textMuted
                        }
                    }
                    leftPadding: 12
                    rightPadding: 12
                }

                IconButton {
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "copy"
                    iconSize: 16
                    iconColor: Theme.scheme.textSecondary
                    text: page.app.text.pick("复制 ", "Copy ") + channel.modelData.name
                    onClicked: page.app.contact.copy(channel.index)
                }
            }
        }

        // The support hours on the phone sit on a card with the small shadow,
        // like the channels above them.
        Item {
            width: parent.width
            implicitHeight: hours.implicitHeight

            Shadow {
                visible: !page.embedded
                box: hours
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
    
        Rectangle {
            width: parent.width
            implicitHeight: diagnostics.implicitHeight + 32
            radius: 14
            color: Theme.scheme.surface
            border.width: 1
            border.color: Theme.scheme.border

            ColumnLayout {
                id: diagnostics

                anchors.fill: parent
                anchors.margins: 16
                spacing: 6

                VelquinLabel {
                    Layout.fillWidth: true
                    text: page.app.text.pick("诊断信息", "Diagnostics")
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                VelquinLabel {
                    Layout.fillWidth: true
                    text: page.app.text.pick(
                              "版本、设置、连接状态与本次运行的日志，便于客服排查；不含邮箱、密码、令牌或设备名称。",
                              "Versions, settings, the connection and this run's log, for support; no e-mail, password, token or device name.")
                    textStyle: VelquinText.caption
                    color: Theme.scheme.textMuted
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                RowLayout {
                    Layout.topMargin: 6
                    spacing: 10

                    VelquinButton {
                        objectName: "exportDiagnostics"
                        variant: VelquinButton.Variant.Outline
                        busy: page.app.diagnostics.busy
                        text: page.app.text.pick("导出诊断信息", "Export diagnostics")
                        onClicked: page.app.diagnostics.exportFile()
                    }
                    VelquinButton {
                        objectName: "copyDiagnostics"
                        variant: VelquinButton.Variant.Ghost
                        text: page.app.text.pick("复制", "Copy")
                        onClicked: page.app.diagnostics.copy()
                    }
                }
            }
        }
}
}
