import QtQuick
import QtQuick.Layouts
import Velquin

// A row that leads somewhere: icon box, title, a chevron; the same grammar as
// the information rows. A destructive row (sign out) is drawn in the danger
// colour and has no chevron.
CardRow {
    id: row

    implicitHeight: content.implicitHeight + topPadding + bottomPadding

    property string iconName
    property string title
    property bool destructive: false

    tappable: true
    Accessible.name: title

    RowLayout {
        id: content
        x: row.leftPadding
        y: row.topPadding
        width: row.availableWidth
        spacing: 12

        IconBox {
            name: row.iconName
            danger: row.destructive
        }
        VelquinLabel {
            Layout.fillWidth: true
            text: row.title
            color: row.destructive ? Theme.scheme.danger : Theme.scheme.text
            font.pixelSize: 15
            font.weight: Font.Medium
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.1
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
