pragma ComponentBehavior: Bound

import QtQuick
import Velquin

// The main window over this run's providers: the screen the root flow
// chooses, the toasts over it and the forced-logout dialog over everything.
// Only the first screen is compiled and made for the first frame; what no
// first frame shows is made from files of its own, when first needed.
Window {
    id: root

    required property ViewProviders app

    visible: false
    title: "岚蜥"
    color: Theme.scheme.bg

    Binding {
        target: root.app.layout
        property: "width"
        value: root.width
    }

    RootFlow {
        anchors.fill: parent
        app: root.app
    }

    // No toast shows before the first frame; the toasts of the moment show
    // once the host is made.
    Loader {
        anchors.fill: parent
        active: root.app.theme.fontsLoaded
        Component.onCompleted: setSource("../Controls/ToastHost.qml", {
            center: root.app.toast,
            inset: Qt.binding(() => root.app.layout.sidebarWidth),
            // Clear of the mobile tab bar (64 high).
            bottomInset: Qt.binding(() => root.app.layout.desktop ? 0 : 64)
        })
    }

    // A newer version found by the settings page; made only while shown,
    // and compiled when first asked for.
    Repeater {
        model: root.app.update.open ? 1 : 0
        delegate: Loader {
            anchors.fill: parent
            Component.onCompleted: setSource("../Screens/UpdateDialog.qml", { app: root.app })
        }
    }

    // Made only while asked for.
    Repeater {
        model: root.app.rootFlow.forcedLogoutDialog ? 1 : 0
        delegate: Loader {
            anchors.fill: parent
            Component.onCompleted: setSource("ForcedLogoutDialog.qml", { app: root.app })
        }
    }
}
