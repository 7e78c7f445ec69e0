pragma ComponentBehavior: Bound

import QtQuick
import Velquin
import Velquin.Controls

// Who is signed in, the way to devices, settings and contact, the language
// and appearance switches, and signing out (asked first while connected).
Item {
    id: page

    required property ViewProviders app
    required property bool embedded

    AppTopBar {
        id: topBar
        visible: !page.embedded
        height: page.embedded ? 0 : implicitHeight
        width: parent.width
        brand: page.app.text.brand
    }

    PageColumn {
        anchors.fill: parent
        anchors.topMargin: topBar.height

        PageTitle {
            visible: !page.embedded
            title: page.app.text.pick("我的", "Account")
        }

        SectionLabel {
            text: page.app.text.pick("账户信息", "Account info")
        }
        ListCard {
            width: parent.width

            InfoRow {
                iconName: "mail"
                title: page.app.text.pick("邮箱", "Email")
                value: page.app.account.email
                trailing: page.app.text.pick("修改", "Change")
            }
            InfoRow {
                iconName: "key-round"
                title: page.app.text.pick("密码", "Password")
                value: "••••••••••"
                trailing: page.app.text.pick("修改", "Change")
            }
        }

        ListCard {
            width: parent.width

            NavRow {
                objectName: "devicesRow"
                iconName: "monitor"
                title: page.app.text.pick("我的设备", "My devices")
                onClicked: page.app.nav.open("devices")
            }
            NavRow {
                iconName: "settings"
                title: page.app.text.pick("设置", "Settings")
                onClicked: page.app.nav.open("settings")
            }
            NavRow {
                iconName: "headset"
                title: page.app.text.pick("联系我们", "Contact us")
                onClicked: page.app.nav.open("contact")
            }
        }

        ListCard {
            width: parent.width

            CustomRow {
                iconName: "languages"
                title: page.app.text.pick("语言", "Language")

                LangSwitch {
                    zh: page.app.text.zh
                    labelSize: 12.5
                    Accessible.name: page.app.text.pick("语言", "Language")
                    onPicked: zh => page.app.setLanguageZh(zh)
                }
            }
            CustomRow {
                iconName: "moon"
                title: page.app.text.pick("深色外观", "Dark appearance")
                subtitle: page.app.theme.dark ? page.app.text.pick("已开启", "On")
                                              : page.app.text.pick("跟随浅色", "Off")

                VelquinSwitch {
                    on: page.app.theme.dark
                    Accessible.name: page.app.text.pick("深色外观", "Dark appearance")
                    onSwitched: on => page.app.theme.setDark(on)
                }
            }
            CustomRow {
                iconName: "shield"
                title: page.app.text.pick("协议", "Protocol")

                TrailingValue {
                    text: "REALITY / Hysteria2"
                }
            }
        }

        ListCard {
            width: parent.width

            NavRow {
                objectName: "signOutRow"
                iconName: "log-out"
                destructive: true
                title: page.app.text.pick("退出登录", "Sign out")
                onClicked: page.app.account.signOut()
            }
        }
    }

    // Made only while the question is asked: it is asked only while connected.
    Repeater {
        model: page.app.account.confirmingSignOut ? 1 : 0

        delegate: Item {
            anchors.fill: parent

            SignOutDialog {
                app: page.app
            }
        }
    }
}
