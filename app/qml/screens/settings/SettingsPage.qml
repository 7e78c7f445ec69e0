import QtQuick
import Velquin
import Velquin.Controls

// The four stored switches, language and appearance, the protocol, the web
// user centre, the update check and the version. Pushed on the mobile
// layout, it has its own back button and title.
SubScaffold {
    id: page

    title: app.text.pick("设置", "Settings")

    Component.onCompleted: app.settings.open()
    Component.onDestruction: app.settings.close()

    Connections {
        target: page.app.settings
        function onNotice(text: string) {
            page.app.toast.show(text);
        }
    }

    PageColumn {
        anchors.fill: parent

        ListCard {
            width: parent.width

            SettingsRow {
                title: page.app.text.pick("开机自启", "Launch at startup")
                subtitle: page.app.text.pick("系统启动时自动运行", "Run automatically on system start")

                VelquinSwitch {
                    objectName: "autostartSwitch"
                    on: page.app.settings.autostart
                    Accessible.name: page.app.text.pick("开机自启", "Launch at startup")
                    onSwitched: on => page.app.settings.autostart = on
                }
            }
            SettingsRow {
                title: page.app.text.pick("自动连接", "Auto-connect")
                subtitle: page.app.text.pick("启动时自动连接节点", "Connect automatically on launch")

                VelquinSwitch {
                    on: page.app.settings.autoConnect
                    Accessible.name: page.app.text.pick("自动连接", "Auto-connect")
                    onSwitched: on => page.app.settings.autoConnect = on
                }
            }
            SettingsRow {
                title: page.app.text.pick("智能分流", "Smart routing")
                subtitle: page.app.text.pick("海外应用走加速,国内直连", "Accelerate abroad, direct at home")

                VelquinSwitch {
                    on: page.app.settings.smartRoute
                    Accessible.name: page.app.text.pick("智能分流", "Smart routing")
                    onSwitched: on => page.app.settings.smartRoute = on
                }
            }
            SettingsRow {
                title: "Kill Switch"
                subtitle: page.app.text.pick("断线时阻断网络,防止泄露", "Block traffic if the link drops")
                note: page.app.settings.killSwitchScope

                VelquinSwitch {
                    on: page.app.settings.killSwitch
                    Accessible.name: "Kill Switch"
                    onSwitched: on => page.app.settings.killSwitch = on
                }
            }
        }

        ListCard {
            width: parent.width

            SettingsRow {
                title: page.app.text.pick("语言", "Language")

                LangSwitch {
                    zh: page.app.text.zh
                    Accessible.name: page.app.text.pick("语言", "Language")
                    onPicked: zh => page.app.setLanguageZh(zh)
                }
            }
            SettingsRow {
                title: page.app.text.pick("深色外观", "Dark appearance")
                subtitle: page.app.settings.darkChosen ? page.app.text.pick("已开启", "On")
                                                       : page.app.text.pick("跟随浅色", "Off")

                VelquinSwitch {
                    on: page.app.settings.darkChosen
                    Accessible.name: page.app.text.pick("深色外观", "Dark appearance")
                    onSwitched: on => page.app.theme.setDark(on)
                }
            }
            SettingsRow {
                title: page.app.text.pick("协议", "Protocol")

                TrailingValue {
                    text: "REALITY / Hysteria2"
                }
            }
            SettingsRow {
                objectName: "webCenterRow"
                tappable: true
                title: page.app.text.pick("用户中心(网页)", "User Center (Web)")
                onClicked: page.app.settings.openWebUserCenter()

                Icon {
                    width: 18
                    height: 18
                    name: "external-link"
                    color: Theme.scheme.textMuted
                }
            }
            SettingsRow {
                objectName: "checkUpdateRow"
                tappable: true
                title: page.app.text.pick("检查更新", "Check for updates")
                // While a check runs the row says so and the view ignores taps.
                note: page.app.settings.checkingUpdate ? page.app.text.pick("正在检查…", "Checking…")
                                                       : ""
                onClicked: page.app.settings.checkForUpdate()

                Icon {
                    visible: !page.app.settings.checkingUpdate
                    width: 18
                    height: 18
                    name: "refresh-cw"
                    color: Theme.scheme.textMuted
                }
                Spinner {
                    visible: page.app.settings.checkingUpdate
                    size: 18
                    Accessible.name: page.app.text.pick("正在检查更新", "Checking for updates")
                }
            }
            SettingsRow {
                title: "Version"

                TrailingValue {
                    text: page.app.settings.version.length > 0 ? page.app.settings.version : "…"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
