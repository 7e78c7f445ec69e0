pragma ComponentBehavior: Bound

import QtQuick
import QtQml.Models
import Velquin
import Velquin.Controls

// Every shared control in its variants, on one page of the gallery. A new
// control gets its own SheetSection.
Window {
    id: sheet

    required property ViewProviders app

    visible: false
    color: Theme.scheme.bg

    Flow {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24

        SheetSection {
            title: "VelquinButton"

            Repeater {
                model: [VelquinButton.Variant.Primary, VelquinButton.Variant.Outline,
                    VelquinButton.Variant.Ghost, VelquinButton.Variant.Danger]

                delegate: Row {
                    id: pair

                    required property int modelData

                    spacing: 12

                    VelquinButton {
                        variant: pair.modelData
                        text: sheet.app.text.connectNow
                    }
                    VelquinButton {
                        variant: pair.modelData
                        enabled: false
                        text: sheet.app.text.pick("已停用", "Disabled")
                    }
                }
            }
        }

        SheetSection {
            title: "VelquinText · VelquinFonts"

            VelquinLabel {
                textStyle: VelquinText.display
                text: sheet.app.text.brand
            }
            VelquinLabel {
                textStyle: VelquinText.h1
                text: sheet.app.text.chooseNode
            }
            VelquinLabel {
                textStyle: VelquinText.h2
                text: sheet.app.text.tabStats
            }
            VelquinLabel {
                textStyle: VelquinText.h3
                text: sheet.app.text.settingsTitle
            }
            VelquinLabel {
                textStyle: VelquinText.body
                text: sheet.app.text.capOn
            }
            VelquinLabel {
                textStyle: VelquinText.sm
                text: sheet.app.text.capOff
            }
            VelquinLabel {
                textStyle: VelquinText.caption
                color: Theme.scheme.textMuted
                text: sheet.app.text.searchPh
            }
            Text {
                font: VelquinFonts.jetBrainsMono
                color: Theme.scheme.text
                text: "12.4 MB/s · 128 ms"
            }
        }

        SheetSection {
            title: "VelquinFieldBox · VelquinInput"
            width: 280

            VelquinFieldBox {
                width: parent.width
                label: sheet.app.text.pick("邮箱", "Email")
                leadingIcon: "mail"

                VelquinInput {
                    placeholderText: "you@example.com"
                }
            }
            VelquinFieldBox {
                width: parent.width
                focused: true
                leadingIcon: "lock"

                VelquinInput {
                    text: "secret"
                }
            }
            VelquinFieldBox {
                width: parent.width
                bordered: false
                fill: Theme.scheme.bgSubtle
                leadingIcon: "search"

                VelquinInput {
                    placeholderText: sheet.app.text.searchPh
                }
            }
        }

        SheetSection {
            title: "VelquinSwitch · LangSwitch"

            Row {
                spacing: 12

                VelquinSwitch {
                    on: true
                    Accessible.name: "on"
                }
                VelquinSwitch {
                    on: false
                    Accessible.name: "off"
                }
                LangSwitch {
                    zh: sheet.app.text.zh
                }
            }
        }

        SheetSection {
            title: "VelquinMark · VelquinAppIcon · VelquinBrandLockup"

            Row {
                spacing: 12

                VelquinMark {
                    size: 56
                }
                VelquinAppIcon {}
                VelquinBrandLockup {
                    anchors.verticalCenter: parent.verticalCenter
                    name: sheet.app.text.brand
                }
            }
        }

        SheetSection {
            title: "MenuCard"

            MenuCard {
                model: ListModel {
                    ListElement { iconName: "pencil"; label: "Rename"; destructive: false }
                    ListElement { iconName: "log-out"; label: "Sign out"; destructive: false }
                    ListElement { iconName: "trash-2"; label: "Remove"; destructive: true }
                }
            }
        }

        SheetSection {
            title: "ListCard · rows"
            width: 300

            SectionLabel {
                text: sheet.app.text.tabMe
            }
            ListCard {
                width: parent.width

                InfoRow {
                    iconName: "mail"
                    title: sheet.app.text.pick("邮箱", "Email")
                    value: "you@example.com"
                    trailing: "Pro"
                }
                NavRow {
                    iconName: "monitor-smartphone"
                    title: sheet.app.text.pick("我的设备", "My devices")
                }
                CustomRow {
                    iconName: "moon"
                    title: sheet.app.text.pick("深色外观", "Dark appearance")

                    VelquinSwitch {
                        on: Theme.dark
                        Accessible.name: "dark"
                    }
                }
                SettingsRow {
                    title: sheet.app.text.settingsTitle
                    subtitle: sheet.app.text.capOff

                    LangSwitch {
                        zh: sheet.app.text.zh
                    }
                }
                NavRow {
                    iconName: "log-out"
                    title: sheet.app.text.pick("退出登录", "Sign out")
                    destructive: true
                }
            }
        }

        SheetSection {
            title: "VelquinToast · Shadow"

            Item {
                width: toast.width
                height: toast.height + 16

                VelquinToast {
                    id: toast

                    message: sheet.app.text.pick("已复制到剪贴板", "Copied to the clipboard")
                }
            }
        }
    }
}
