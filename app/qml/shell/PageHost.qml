pragma ComponentBehavior: Bound

import QtQuick
import Velquin
import Velquin.Screens

// The page of each destination, made in one place: a page that is not built
// yet shows its placeholder. Every page gets `app` and `embedded` (true in
// the desktop shell). The connect page's openNodes() opens "servers" and the
// nodes page's picked() opens "connect" (host.app.nav.open(...)).
Item {
    id: host

    required property ViewProviders app
    // The destination's bare name (NavController.page).
    required property string page
    required property bool embedded

    // Qt 6.4's Loader cannot make a bound component; a repeater of one can.
    Repeater {
        model: 1
        delegate: {
            switch (host.page) {
            case "servers":
                return servers;
            case "stats":
                return stats;
            case "account":
                return account;
            case "contact":
                return contact;
            case "settings":
                return settings;
            case "devices":
                return devices;
            default:
                return connect;
            }
        }
    }

    Component {
        id: connect

        PlaceholderPage {
            anchors.fill: parent
            name: host.app.text.pick("连接", "Connect")
        }
    }

    Component {
        id: servers

        PlaceholderPage {
            anchors.fill: parent
            name: host.app.text.pick("节点", "Servers")
        }
    }

    Component {
        id: stats

        PlaceholderPage {
            anchors.fill: parent
            name: host.app.text.pick("统计", "Stats")
        }
    }

    Component {
        id: account

        AccountPage {
            anchors.fill: parent
            app: host.app
            embedded: host.embedded
        }
    }

    Component {
        id: contact

        ContactPage {
            anchors.fill: parent
            app: host.app
            embedded: host.embedded
        }
    }

    Component {
        id: settings

        SettingsPage {
            anchors.fill: parent
            app: host.app
            embedded: host.embedded
        }
    }

    Component {
        id: devices

        DevicesScreen {
            anchors.fill: parent
            app: host.app
            embedded: host.embedded
        }
    }
}
