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

        UsageLineChart {
            objectName: "usageChart"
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
