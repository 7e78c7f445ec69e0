import QtQuick
import Velquin

// The head of the node list: the smart-select card, then the search field
// beside the refresh button, at most 440 wide.
Column {
    id: top

    required property ViewProviders app

    spacing: 14
    bottomPadding: 14

    SmartSelectCard {
        width: top.width
        app: top.app
        on: top.app.nodes.smartSelect
    }

    Row {
        width: Math.min(440, top.width)
        spacing: 10

        NodeSearchBox {
            width: parent.width - refresh.width - parent.spacing
            app: top.app
        }

        RefreshButton {
            id: refresh

            app: top.app
        }
    }
}
