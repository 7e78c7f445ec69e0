pragma ComponentBehavior: Bound

import QtQuick
import Velquin
import Velquin.Controls

// The mobile layout of the node list: the head, then one card with a row
// per node, all scrolling together; pulled down, it refreshes.
Item {
    id: root

    required property ViewProviders app

    ListView {
        id: list

        anchors.fill: parent
        objectName: "nodeList"
        clip: true
        leftMargin: 20
        rightMargin: 20
        bottomMargin: 20
        // The head stands above the first row and scrolls with it.
        topMargin: head.height
        model: root.app.nodes.model
        boundsBehavior: Flickable.DragOverBounds
        Accessible.role: Accessible.List
        Accessible.name: root.app.text.pick("节点", "Servers")

        delegate: ServerTile {
            width: list.width - list.leftMargin - list.rightMargin
            app: root.app
            count: list.count
        }

        // A view of this Qt cannot make a header from a bound component,
        // so the head is a child of the content, above its origin.
        NodesPageTop {
            id: head

            parent: list.contentItem
            y: list.originY - height
            width: list.width - list.leftMargin - list.rightMargin
            app: root.app
        }

        PullIndicator {
            parent: list.contentItem
            flickable: list
            y: list.originY - head.height - height
            onTriggered: root.app.nodes.refresh()
        }
    }
}
