import QtQuick
import QtQuick.Layouts
import Velquin

// A row that leads somewhere: accent icon, title, a chevron. A destructive
// row (sign out) is drawn in the danger colour and has no chevron.
CardRow {
    id: row

    implicitHeight: content.implicitHeight + topPadding + bottomPadding

    property string iconName
    property string title
    property bool destructive: false
    readonly property color tint: destructive ? Theme.scheme.danger : Theme.scheme.accent

    tappable: true
    Accessible.name: title

    RowLayout {
        id: content
        x: row.leftPadding
        y: row.topPadding
        width: row.availableWidth
        spacing: 12

        Icon {
            name: row.iconName
            color: row.tint
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }
        VelquinLabel {
            Layout.fillWidth: true
            text: row.title
            color: row.destructive ? Theme.scheme.danger : Theme.scheme.text
            font.pixelSize: 16
            font.weight: Font.Medium
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.2
            elide: Text.ElideRight
        }
        Icon {
            visible: !row.destructive
            name: "chevron-right"
            color: Theme.scheme.textMuted
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
        }
    }
}
