import QtQuick
import QtQuick.Layouts

// A settings row: title (14), optional caption, a trailing control. Set
// tappable when the row itself does something; onClicked runs it.
CardRow {
    id: row

    implicitHeight: content.implicitHeight + topPadding + bottomPadding

    property string title
    property string subtitle
    property string note
    default property alias trailing: slot.data

    topPadding: 14
    bottomPadding: 14
    Accessible.name: title + (subtitle.length > 0 ? ", " + subtitle : "")
                     + (note.length > 0 ? ", " + note : "")

    RowLayout {
        id: content
        x: row.leftPadding
        y: row.topPadding
        width: row.availableWidth
        spacing: 12

        RowTitle {
            title: row.title
            subtitle: row.subtitle
            note: row.note
            titleSize: 14
        }
        Item {
            id: slot
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
