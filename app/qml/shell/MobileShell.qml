import QtQuick
import Velquin

// The narrow layout: the current tab's page, switched by swiping sideways,
// over the tab bar. The page keeps clear of the screen's bars at the top;
// the tab bar goes down to the bottom edge.
Item {
    id: shell

    required property ViewProviders app

    HorizontalSwipeArea {
        objectName: "tabPage"
        anchors.top: parent.top
        anchors.topMargin: shell.app.layout.safeTop
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: tabBar.top
        onSwiped: (movement, velocity) => shell.app.nav.swipe(movement, velocity)

        DirectionalTabSwitcher {
            anchors.fill: parent
            app: shell.app
            page: shell.app.nav.tabPage
            direction: shell.app.nav.direction
        }
    }

    BottomTabBar {
        id: tabBar

        app: shell.app
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
