import QtQuick
import Velquin
import Velquin.Controls

// The head of the node list: the smart-select card, then the search field
// beside the refresh button, at most 440 wide, and the order of the list;
// below them, when no row shows, why (with a retry after a failed load).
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

    Row {
        spacing: 10

        Text {
            id: orderLabel

            anchors.verticalCenter: parent.verticalCenter
            text: top.app.text.pick("排序", "Order")
            color: Theme.scheme.textMuted
            font.family: "Velquin Manrope"
            font.weight: Font.DemiBold
            font.pixelSize: 12
        }

        PillSwitch {
            objectName: "nodeOrder"
            first: !top.app.nodes.byLatency
            firstText: top.app.text.pick("默认顺序", "Catalogue order")
            secondText: top.app.text.pick("延迟最低", "Lowest latency")
            Accessible.name: orderLabel.text
            onChose: isFirst => top.app.nodes.byLatency = !isFirst
        }
    }

    Column {
        objectName: "nodesEmpty"
        visible: top.app.nodes.emptyNote.length > 0
        width: top.width
        topPadding: 24
        spacing: 14

        VelquinLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width - 32)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: top.app.nodes.emptyNote
            color: Theme.scheme.textSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        VelquinButton {
            objectName: "nodesRetry"
            visible: top.app.nodes.failed
            anchors.horizontalCenter: parent.horizontalCenter
            variant: VelquinButton.Variant.Outline
            text: top.app.text.pick("重试", "Retry")
            busy: top.app.nodes.refreshing
            onClicked: top.app.nodes.refresh()
        }
    }
}
