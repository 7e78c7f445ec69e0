pragma ComponentBehavior: Bound

import QtQuick
import Velquin

// The signed-in frame: the desktop shell from a window width of 680, the
// mobile shell below it, and over either the sub-screens opened on mobile.
Rectangle {
    id: shell

    required property ViewProviders app

    color: Theme.scheme.bg

    // Qt 6.4's Loader cannot make a bound component; a repeater of one can.
    Repeater {
        model: 1
        delegate: shell.app.layout.desktop ? desktop : mobile
    }

    Component {
        id: desktop

        DesktopShell {
            objectName: "desktopShell"
            anchors.fill: parent
            app: shell.app
        }
    }

    Component {
        id: mobile

        MobileShell {
            objectName: "mobileShell"
            anchors.fill: parent
            app: shell.app
        }
    }

    Repeater {
        model: shell.app.nav.pushed

        delegate: Rectangle {
            id: subScreen

            required property string modelData

            // Above the shell, which is made again when the form factor changes.
            z: 1
            anchors.fill: parent
            color: Theme.scheme.bg

            PageHost {
                anchors.fill: parent
                app: shell.app
                page: subScreen.modelData
                embedded: false
            }
        }
    }
}
