import QtQuick
import QtQuick.Layouts

// Icon box, title, optional caption, and a trailing control of the owner's:
// only that control reacts.
CardRow {
    id: row

    implicitHeight: content.implicitHeight + topPadding + bottomPadding

    property string iconName
    property string title
    property string subtitle
    default property alias trailing: slot.data

    Accessible.name: title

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
            subtitle: row.subtitle
        }
        Item {
            id: slot
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
