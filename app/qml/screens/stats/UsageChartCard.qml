import QtQuick
import Velquin
import Velquin.Controls

// The card of the two-week chart: its title and unit, then the chart of the
// total traffic per day; a screen reader hears the period and the total.
Item {
    id: card

    required property ViewProviders app

    implicitHeight: column.implicitHeight + 32

    Shadow {
        box: face
    }

    Rectangle {
        id: face

        anchors.fill: parent
        radius: 14
        color: Theme.scheme.surface
        border.width: 1
        border.color: Theme.scheme.border
    }

    Column {
        id: column

        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Item {
            width: parent.width
            height: title.implicitHeight

            Text {
                id: title

                text: card.app.text.pick("最近两周流量", "Last 2 weeks")
                color: Theme.scheme.text
                font.family: "Velquin Manrope"
                font.weight: Font.Bold
                font.pixelSize: 15
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "GB"
                color: Theme.scheme.textMuted
                font.family: "Velquin Mono"
                font.pixelSize: 12
            }
        }

        // No usage yet: a sentence where the chart goes, at the chart's height.
        VelquinLabel {
            objectName: "usageEmpty"
            visible: card.app.stats.chartValues.length === 0
            width: parent.width
            height: 138
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: card.app.text.pick("还没有流量记录。连接后，每天的用量会显示在这里。",
                                     "No traffic yet. Once you connect, each day's usage shows here.")
            color: Theme.scheme.textSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        UsageLineChart {
            objectName: "usageChart"
            visible: card.app.stats.chartValues.length > 0
            x: -bleed
            width: parent.width + 2 * bleed
            height: 138
            bleed: 14
            values: card.app.stats.chartValues
            labels: card.app.stats.chartLabels
            lineColor: Theme.scheme.accent
            gridColor: Theme.scheme.border
            labelColor: Theme.scheme.textMuted
            dotColor: Theme.scheme.surface
            Accessible.role: Accessible.Chart
            Accessible.name: card.app.stats.chartSummary
        }
    }
}
