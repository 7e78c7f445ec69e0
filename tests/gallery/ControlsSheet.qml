import QtQuick
import Velquin
import Velquin.Controls

// Every shared control once, over the page background, for the gallery.
Rectangle {
    id: sheet

    required property ViewProviders app

    objectName: "controls"
    color: Theme.scheme.bg
    Accessible.role: Accessible.Pane
    Accessible.name: "controls"

    Flow {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 24

        Column {
            width: 250
            spacing: 10
            VelquinLabel { textStyle: VelquinText.display; text: sheet.app.text.brand }
            VelquinLabel { textStyle: VelquinText.h1; text: sheet.app.text.chooseNode }
            VelquinLabel { textStyle: VelquinText.h2; text: sheet.app.text.tabStats }
            VelquinLabel { textStyle: VelquinText.h3; text: sheet.app.text.settingsTitle }
            VelquinLabel { textStyle: VelquinText.body; text: sheet.app.text.capOn }
            VelquinLabel { textStyle: VelquinText.sm; text: sheet.app.text.capOff }
            VelquinLabel { textStyle: VelquinText.caption; text: sheet.app.text.searchPh; color: Theme.scheme.textMuted }
            Text { text: "12.4 MB/s · 128 ms"; font: VelquinFonts.jetBrainsMono; color: Theme.scheme.text }
            VelquinButton { text: sheet.app.text.connectNow }
            Row {
                spacing: 8
                VelquinButton { text: "Outline"; variant: VelquinButton.Variant.Outline }
                VelquinButton { text: "Ghost"; variant: VelquinButton.Variant.Ghost }
            }
            Row {
                spacing: 8
                VelquinButton { text: "Danger"; variant: VelquinButton.Variant.Danger }
                VelquinButton { text: "Disabled"; enabled: false }
            }
            VelquinButton { text: sheet.app.text.contactTitle; expand: true; width: parent.width }
        }

        Column {
            width: 280
            spacing: 12
            VelquinFieldBox { width: parent.width; label: "Email"; leadingIcon: "mail"; VelquinInput { placeholderText: "you@example.com" } }
            VelquinFieldBox { width: parent.width; focused: true; leadingIcon: "lock"; VelquinInput { text: "secret" } }
            VelquinFieldBox { width: parent.width; bordered: false; fill: Theme.scheme.bgSubtle; leadingIcon: "search"; VelquinInput { placeholderText: sheet.app.text.searchPh } }
            Row {
                spacing: 12
                VelquinSwitch { on: true; Accessible.name: "on" }
                VelquinSwitch { on: false; Accessible.name: "off" }
                LangSwitch { zh: sheet.app.text.zh }
            }
            Row {
                spacing: 12
                VelquinMark { size: 56 }
                VelquinAppIcon {}
                VelquinBrandLockup { name: sheet.app.text.brand; anchors.verticalCenter: parent.verticalCenter }
            }
            MenuCard {
                model: ListModel {
                    ListElement { iconName: "pencil"; label: "Rename"; destructive: false }
                    ListElement { iconName: "log-out"; label: "Sign out"; destructive: false }
                    ListElement { iconName: "trash-2"; label: "Remove"; destructive: true }
                }
            }
        }

        Column {
            width: 300
            spacing: 8
            SectionLabel { text: sheet.app.text.tabMe }
            ListCard {
                width: parent.width
                InfoRow { iconName: "mail"; title: "Email"; value: "you@example.com"; trailing: "Pro" }
                NavRow { iconName: "smartphone"; title: sheet.app.text.tabMe }
                NavRow { iconName: "log-out"; title: "Sign out"; destructive: true }
            }
            SectionLabel { text: sheet.app.text.settingsTitle }
            ListCard {
                width: parent.width
                CustomRow { iconName: "moon"; title: "Dark"; subtitle: "Appearance"; VelquinSwitch { on: Theme.dark; Accessible.name: "Dark" } }
                SettingsRow { title: sheet.app.text.settingsTitle; subtitle: sheet.app.text.capOff; VelquinSwitch { on: false; Accessible.name: "Launch" } }
                SettingsRow { title: "Language"; LangSwitch { zh: sheet.app.text.zh } }
            }
        }
    }

    ToastHost {
        anchors.fill: parent
        center: sheet.app.toast
    }
}
