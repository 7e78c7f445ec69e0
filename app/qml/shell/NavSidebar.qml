pragma ComponentBehavior: Bound

import QtQuick
import Velquin
import Velquin.Controls

// The desktop sidebar: the brand, one entry per destination, and the account
// card at the foot, on the secondary background with a hairline at its right.
Rectangle {
    id: sidebar

    required property ViewProviders app

    color: Theme.scheme.bgSubtle
    Accessible.role: Accessible.PageTabList
    Accessible.name: app.text.pick("导航", "Navigation")

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: Theme.scheme.border
    }

    Row {
        id: header

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 18
        anchors.topMargin: 22
        spacing: 10

        VelquinMark {
            size: 28
            anchors.verticalCenter: parent.verticalCenter
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter

            Text {
                text: sidebar.app.text.brand
                color: Theme.scheme.text
                font.family: "Velquin Manrope"
                font.weight: Font.Bold
                font.pixelSize: 16
            }

            Text {
                text: "VELQUIN"
                color: Theme.scheme.textMuted
                font.family: "Velquin Manrope"
                font.weight: Font.DemiBold
                font.pixelSize: 9
                font.letterSpacing: 1.6
            }
        }
    }

    Column {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 22
        anchors.leftMargin: 12
        anchors.rightMargin: 13
        spacing: 4

        Repeater {
            model: sidebar.app.nav.sidebar

            delegate: NavItem {
                required property string name
                required property string label
                required property string iconName
                required property bool selected

                objectName: "nav-" + name
                width: parent?.width ?? 0
                text: label
                glyph: iconName
                current: selected
                onClicked: sidebar.app.nav.open(name)
            }
        }
    }

    AccountCard {
        objectName: "nav-account"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        anchors.rightMargin: 13
        text: sidebar.app.nav.accountLabel
        current: sidebar.app.nav.accountSelected
        onClicked: sidebar.app.nav.open("account")
    }
}
