import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Velquin
import Velquin.Controls

// A newer version: its notes, "Later" unless it is mandatory, and the
// download. A mandatory one cannot be dismissed by Esc or a click beside it.
Dialog {
    id: dialog

    required property ViewProviders app

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    modal: true
    // The body starts where the header's icon does.
    leftPadding: 20
    rightPadding: 20
    closePolicy: app.update.mandatory ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: app.update.title
    // Screen readers hear a dialog named by its title: Qt's own, as a
    // popup takes no Accessible.
    // Esc or a click beside it: the same as "Later".
    onClosed: if (app.update.open) app.update.later()
    Component.onCompleted: if (app.update.open) open()

    Connections {
        target: dialog.app.update
        function onChanged() {
            if (dialog.app.update.open)
                dialog.open();
            else
                dialog.close();
        }
    }

    background: Rectangle {
        radius: 14
        color: Theme.scheme.surface
        border.color: Theme.scheme.border
    }

    header: RowLayout {
        spacing: 12

        Rectangle {
            Layout.leftMargin: 20
            Layout.topMargin: 20
            width: 36
            height: 36
            radius: 18
            color: Theme.scheme.accentSoft

            Icon {
                anchors.centerIn: parent
                width: 18
                height: 18
                name: "arrow-down"
                color: Theme.scheme.accent
            }
        }
        VelquinLabel {
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.rightMargin: 20
            text: dialog.title
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Flickable {
        anchors.fill: parent
        implicitHeight: notes.implicitHeight
        contentHeight: notes.implicitHeight
        clip: true

        VelquinLabel {
            id: notes
            width: parent.width
            text: dialog.app.update.notes
            color: Theme.scheme.textSecondary
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    footer: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        DialogButton {
            visible: !dialog.app.update.mandatory
            Layout.bottomMargin: 12
            text: dialog.app.text.pick("稍后", "Later")
            color: Theme.scheme.textSecondary
            onClicked: dialog.app.update.later()
        }
        DialogButton {
            objectName: "downloadUpdate"
            Layout.rightMargin: 8
            Layout.bottomMargin: 12
            text: dialog.app.text.pick("下载更新", "Download update")
            strong: true
            onClicked: dialog.app.update.download()
        }
    }
}
