import QtQuick
import Velquin

// The wide layout: the sidebar of destinations at the left; at the right the
// top bar over the current destination's page.
Item {
    id: shell

    required property ViewProviders app

    NavSidebar {
        id: sidebar

        app: shell.app
        width: shell.app.layout.sidebarWidth
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
    }

    ContentTopBar {
        id: topBar

        app: shell.app
        anchors.top: parent.top
        anchors.left: sidebar.right
        anchors.right: parent.right
    }

    PageHost {
        anchors.top: topBar.bottom
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        app: shell.app
        page: shell.app.nav.page
        embedded: true
    }
}
