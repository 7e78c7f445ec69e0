import QtQuick
import QtQuick.Layouts
import Velquin

// A row that only informs: icon box, title with its value under it, and a
// trailing hint in the accent colour.
CardRow {
    id: row

    implicitHeight: content.implicitHeight + topPadding + bottomPadding

    property string iconName
    property string title
    property string value
    property string trailing

    Accessible.name: title + (value.length > 0 ? ", " + value : "")
                     + (trailing.length > 0 ? ", " + trailing : "")

    RowLayout {
        id: content
        x: row.leftPadding
        y: row.topPadding
        width: row.availableWidth
        spacing: 12

        IconBox {
            name: row.iconName
        }
        RowTitle {
            title: row.title
            subtitle: row.value
        }
        VelquinLabel {
            visible: row.trailing.length > 0
            text: row.trailing
            textStyle: VelquinText.sm
            color: Theme.scheme.accent
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.1
        }
    }
}
