pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Velquin
import Velquin.Controls

// The node catalogue to choose from: smart select, the search row, and a
// tile per node, as a two-column grid (desktop) or one card of rows
// (mobile). Pull down or press refresh to fetch the catalogue again; while
// the page is shown it refreshes every 15 seconds.
Item {
    id: page

    required property ViewProviders app
    required property bool embedded

    // A node or smart select was chosen.
    signal picked()

    Component.onCompleted: app.nodes.open()
    Component.onDestruction: app.nodes.close()

    Connections {
        target: page.app.nodes
        function onPicked() {
            page.picked();
        }
    }

    MobileHeading {
        id: heading

        visible: !page.embedded
        height: visible ? implicitHeight : 0
        anchors.left: parent.left
        anchors.right: parent.right
        app: page.app
        title: page.app.text.chooseNode
    }

    Loader {
        anchors.top: heading.bottom
        anchors.topMargin: page.embedded ? 0 : 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // Made once: a shell makes its pages anew when the layout changes.
        Component.onCompleted: setSource(page.embedded ? "NodeGrid.qml" : "NodeList.qml", {
            "app": page.app
        })
    }

    // Made only while the question is asked: most openings never ask it.
    Repeater {
        model: page.app.nodes.confirming ? 1 : 0

        delegate: Item {
            anchors.fill: parent

            SwitchNodeDialog {
                app: page.app
            }
        }
    }
}
