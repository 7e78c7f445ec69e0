pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Velquin
import Velquin.Controls

// Traffic and time connected: this month, this week and today, and the
// chart of the last two weeks, for all devices or the one chosen. Pull down
// to fetch again; a request that failed says so and offers to try again.
Item {
    id: page

    required property ViewProviders app
    required property bool embedded
    // The period labels share one column, as wide as the longest (at least
    // 52), so "This month" stays on one line.
    readonly property real periodLabelWidth: Math.max(52, Math.ceil(periodLabelMetrics.advanceWidth) + 2)

    TextMetrics {
        id: periodLabelMetrics

        font.family: "Velquin Manrope"
        font.weight: Font.Bold
        font.pixelSize: 13
        text: page.app.text.pick("本月", "This month")
    }

    Component.onCompleted: app.stats.open()
    Component.onDestruction: app.stats.close()

    MobileHeading {
        id: heading

        visible: !page.embedded
        height: visible ? implicitHeight : 0
        anchors.left: parent.left
        anchors.right: parent.right
        app: page.app
        title: page.app.text.pick("使用统计", "Statistics")
    }

    Spinner {
        anchors.centerIn: parent
        visible: page.app.stats.loading
        size: 28
        Accessible.name: page.app.text.pick("加载中", "Loading")
    }

    Flickable {
        id: flick

        objectName: "statsBody"
        visible: !page.app.stats.loading
        anchors.top: heading.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: body.implicitHeight + 40
        boundsBehavior: Flickable.DragOverBounds

        PullIndicator {
            flickable: flick
            y: -height
            onTriggered: page.app.stats.refresh()
        }

        Column {
            id: body

            x: page.embedded ? 24 : 20
            y: page.embedded ? 20 : 12
            width: flick.width - 2 * x
            spacing: 14

            // The desktop's top bar already names the page; the header row
            // holds only the device choice.
            Item {
                width: parent.width
                height: devices.implicitHeight

                DeviceDropdown {
                    id: devices

                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    app: page.app
                }
            }

            Column {
                visible: page.app.stats.failed
                width: parent.width
                topPadding: 48
                spacing: 16

                VelquinLabel {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: page.app.text.pick("加载失败,请重试", "Failed to load, retry")
                    color: Theme.scheme.textMuted
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                VelquinButton {
                    objectName: "statsRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: page.app.text.pick("重试", "Retry")
                    onClicked: page.app.stats.refresh()
                }
            }

            Repeater {
                model: page.app.stats.failed ? [] : page.app.stats.periods

                PeriodCard {
                    required property periodCard modelData

                    width: body.width
                    period: modelData
                    labelWidth: page.periodLabelWidth
                }
            }

            UsageChartCard {
                visible: !page.app.stats.failed
                width: body.width
                app: page.app
            }
        }
    }
}
