pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velquin
import Velquin.Controls

// The device whose usage the page shows: a pill with the current choice
// that opens a menu 38 below itself: all devices, then each device.
AbstractButton {
    id: button

    required property ViewProviders app

    focusPolicy: Qt.StrongFocus
    implicitHeight: 34
    implicitWidth: content.implicitWidth + 28
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: app.stats.deviceLabel
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: choicesPopup.open()

    Rectangle {
        anchors.fill: parent
        z: -1
        radius: height / 2
        color: button.hovered ? Theme.scheme.border : Theme.scheme.bgSubtle
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? Theme.scheme.accent : Theme.scheme.border
    }

    Item {
        anchors.fill: parent

        Row {
            id: content

            anchors.centerIn: parent
            spacing: 6

            LineIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "device"
                size: 15
                color: Theme.scheme.textSecondary
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.app.stats.deviceLabel
                textFormat: Text.PlainText
                color: Theme.scheme.text
                font.family: "Velquin Manrope"
                font.weight: Font.DemiBold
                font.pixelSize: 13
            }

            LineIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevronDown"
                size: 14
                color: Theme.scheme.textMuted
            }
        }
    }

    Popup {
        id: choicesPopup

        y: 38
        x: button.width - width
        width: 208
        padding: 5
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: choices.itemAt(Math.max(0, button.app.stats.deviceIndex))?.forceActiveFocus()

        background: Rectangle {
            radius: 10
            color: Theme.scheme.surface
            border.width: 1
            border.color: Theme.scheme.border
        }

        Column {
            Accessible.role: Accessible.PopupMenu

            Repeater {
                id: choices

                model: button.app.stats.deviceChoices

                // Menu items, the current one checked: Qt 6.4 takes a
                // control's role from its type alone. An entry never checks
                // itself; the choice in force does.
                T.MenuItem {
                    id: entry

                    required property int index
                    required property string modelData

                    width: 198
                    height: 44
                    focusPolicy: Qt.StrongFocus
                    checked: index === button?.app.stats.deviceIndex
                    Accessible.name: modelData
                    Accessible.onPressAction: clicked()
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    Keys.onDownPressed: choices.itemAt(Math.min(choices.count - 1, index + 1)).forceActiveFocus()
                    Keys.onUpPressed: choices.itemAt(Math.max(0, index - 1)).forceActiveFocus()
                    onClicked: {
                        choicesPopup.close();
                        button.app.stats.chooseDevice(index);
                    }

                    background: Rectangle {
                        radius: 8
                        color: entry.hovered || entry.visualFocus ? Theme.scheme.bgSubtle : "transparent"
                    }

                    contentItem: Text {
                        leftPadding: 10
                        verticalAlignment: Text.AlignVCenter
                        text: entry.modelData
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: entry.checked ? Theme.scheme.accent : Theme.scheme.text
                        font.family: "Velquin Manrope"
                        font.pixelSize: 14
                    }
                }
            }
        }
    }
}
