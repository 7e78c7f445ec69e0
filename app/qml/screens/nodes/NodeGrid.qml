pragma ComponentBehavior: Bound

import QtQuick
import Velquin
import Velquin.Controls

// The desktop layout of the node list: the head, then two columns of node
// cards, all scrolling together; pulled down, it refreshes.
Item {
    id: root

    required property ViewProviders app

    GridView {
        id: grid

        anchors.fill: parent
        objectName: "nodeGrid"
        clip: true
        leftMargin: 18
        rightMargin: 18
        // The head stands above the first row and scrolls with it.
        topMargin: 18 + head.height
        bottomMargin: 18
        cellWidth: Math.floor((width - leftMargin - rightMargin) / 2)
        cellHeight: 84
        model: root.app.nodes.model
        boundsBehavior: Flickable.DragOverBounds
        Accessible.role: Accessible.List
        Accessible.name: root.app.text.pick("节点", "Servers")

        delegate: NodeGridTile {
            width: grid.cellWidth
            height: grid.cellHeight
            app: root.app
        }

        // A view of this Qt cannot make a header from a bound component,
        // so the head is a child of the content, above its origin, in line
        // with the cards, which sit 6 inside their cells.
        NodesPageTop {
            id: head

            parent: grid.contentItem
            x: 6
            y: grid.originY - height
            width: grid.width - grid.leftMargin - grid.rightMargin - 12
            app: root.app
        }

        PullIndicator {
            parent: grid.contentItem
            flickable: grid
            y: grid.originY - head.height - height
            onTriggered: root.app.nodes.refresh()
        }
    }
}
