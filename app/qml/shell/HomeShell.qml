pragma ComponentBehavior: Bound

import QtQuick
import Velquin

// The signed-in frame: the desktop shell from a window width of 680, the
// mobile shell below it, and over either the sub-screens opened on mobile.
// Only the topmost of these is shown, so nothing covered takes the keyboard
// or reaches a screen reader; Esc closes a sub-screen.
Rectangle {
    id: shell

    required property ViewProviders app

    // Once the shell's first frame is out, what the first opening of a page
    // would do is done ahead and kept while the shell lives: the node list's
    // model is filled, and the files pages load by URL are compiled on the
    // loader's thread, so that opening such a page only creates it.
    readonly property list<QtObject> prepared: app.rootFlow.homeStarted
        ? [app.nodes,
           Qt.createComponent("../Screens/NodeGrid.qml", Component.Asynchronous),
           Qt.createComponent("../Screens/NodeList.qml", Component.Asynchronous)]
        : []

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
            visible: shell.app.nav.pushed.length === 0
            app: shell.app
        }
    }

    Repeater {
        model: shell.app.nav.pushed

        delegate: Rectangle {
            id: subScreen

            required property int index
            required property string modelData

            // Above the shell, which is made again when the form factor changes.
            z: 1
            anchors.fill: parent
            visible: index === shell.app.nav.pushed.length - 1
            color: Theme.scheme.bg
            Keys.onEscapePressed: shell.app.nav.pop()
            Component.onCompleted: forceActiveFocus()

            PageHost {
                anchors.fill: parent
                anchors.topMargin: shell.app.layout.safeTop
                app: shell.app
                page: subScreen.modelData
                embedded: false
            }
        }
    }
}
