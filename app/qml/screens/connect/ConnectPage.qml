pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velquin
import Velquin.Controls

// The home page: the connect button, what the connection is doing (with a
// cancel while connecting), the controller's message and the node in use;
// while connected, the speeds.
// The desktop layout is one centred column; the mobile one has the top bar,
// the button in the free space and the speed row and node card at the foot.
Item {
    id: page

    required property ViewProviders app
    // True in the desktop shell; the layout follows the form factor alone.
    required property bool embedded
    readonly property ConnectionView connection: app.connection
    readonly property bool desktop: app.layout.desktop
    readonly property bool connected: connection.phase === ConnectionView.On

    signal openNodes

    // The button from anywhere on the page, in one chord; both buttons name
    // it in their description.
    readonly property string shortcutText: "Ctrl+Enter"
    readonly property string shortcutHint: page.app.text.pick(shortcutText + " 连接或断开",
                                                              shortcutText + " connects or disconnects")

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: page.visible && !page.connection.loading
        onActivated: page.connection.toggle()
    }

    // While the account loads, only a spinner.
    Spinner {
        anchors.centerIn: parent
        visible: page.connection.loading
        size: 32
        Accessible.name: page.app.text.pick("加载中", "Loading")
    }

    component Caption: ColumnLayout {
        id: caption

        // What the message and the cancel add while they show: the button is
        // placed without them, so it stays put when they come and go.
        readonly property real transientHeight: messageRoom.taken + cancelRoom.taken
        // The message's text, kept while it fades out.
        property string lastMessage
        readonly property string message: page.connection.message

        onMessageChanged: if (message.length > 0) lastMessage = message
        Component.onCompleted: lastMessage = message
        spacing: 0

        VelquinLabel {
            objectName: "connectCaption"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.connection.caption
            textStyle: VelquinText.h3
            font.weight: Font.Bold
            color: page.connected ? Theme.scheme.success : Theme.scheme.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        NoticeRoom {
            id: messageRoom

            shown: caption.message.length > 0
            gap: 8

            VelquinLabel {
                objectName: "connectMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: caption.lastMessage
                textStyle: VelquinText.sm
                color: Theme.scheme.danger
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }

        // The button ignores taps while connecting; this gives the attempt up.
        NoticeRoom {
            id: cancelRoom

            shown: page.connection.phase === ConnectionView.Connecting
            gap: 8

            TextAction {
                objectName: "cancelConnect"
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.app.text.pick("取消", "Cancel")
                onClicked: page.connection.cancel()
            }
        }
    }

    // Desktop: a centred, scrollable column. The speed row's room is kept in
    // every phase and the row fades in, so nothing moves when it comes.
    Flickable {
        id: desktopPage

        anchors.fill: parent
        visible: !page.connection.loading && page.desktop
        contentHeight: Math.max(height, desktopColumn.y + desktopColumn.implicitHeight + 32)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: desktopColumn

            x: (parent.width - width) / 2
            y: Math.max(32, (desktopPage.height - (implicitHeight - desktopCaption.transientHeight)) / 2)
            width: Math.min(parent.width - 64, 520)
            spacing: 22

            ConnectButton {
                objectName: "connectButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 10
                size: 176
                phase: page.connection.phase
                label: page.app.text.connectNow
                secureLabel: page.app.text.secure
                elapsed: page.connection.elapsed
                Accessible.description: page.shortcutHint
                onClicked: page.connection.toggle()
            }

            Caption {
                id: desktopCaption

                Layout.fillWidth: true
            }

            NodePill {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: desktopColumn.width
                app: page.app
            }

            SpeedRow {
                Layout.fillWidth: true
                Layout.topMargin: 6
                shown: page.connected
                app: page.app
            }
        }
    }

    // Mobile: the top bar, then the button in the free space.
    ColumnLayout {
        anchors.fill: parent
        visible: !page.connection.loading && !page.desktop
        spacing: 0

        AppTopBar {
            Layout.fillWidth: true
            brand: page.app.text.brand

            VelquinLabel {
                text: page.connection.status
                textStyle: VelquinText.caption
                font.weight: Font.Bold
                color: page.connected ? Theme.scheme.success : Theme.scheme.textMuted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: Math.max(height, mobileColumn.implicitHeight)
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: mobileColumn

                width: parent.width
                height: Math.max(parent.height, implicitHeight)
                spacing: 16

                // The button and caption centred in the free space, placed
                // without the caption's message and cancel, so those hang
                // below without moving the button.
                Item {
                    id: stage

                    readonly property real steadyHeight: mobileButton.height + mobileCaption.anchors.topMargin
                                                         + mobileCaption.implicitHeight - mobileCaption.transientHeight

                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    implicitHeight: mobileButton.height + mobileCaption.anchors.topMargin
                                    + mobileCaption.implicitHeight + 32

                    ConnectButton {
                        id: mobileButton

                        objectName: "connectButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: Math.max(16, (stage.height - stage.steadyHeight) / 2)
                        size: 208
                        phase: page.connection.phase
                        label: page.app.text.connectNow
                        secureLabel: page.app.text.secure
                        elapsed: page.connection.elapsed
                        Accessible.description: page.shortcutHint
                        onClicked: page.connection.toggle()
                    }

                    Caption {
                        id: mobileCaption

                        anchors.top: mobileButton.bottom
                        anchors.topMargin: 30
                        x: 24
                        width: stage.width - 48
                    }
                }

                SpeedRow {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    shown: page.connected
                    app: page.app
                }

                CurrentNodeCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.bottomMargin: 16
                    app: page.app
                    onClicked: page.openNodes()
                }
            }
        }
    }
}
