import QtQuick
import QtQuick.Layouts
import Velquin

// A row's title with an optional caption under it, and an optional note
// under that.
ColumnLayout {
    id: titles

    property string title
    property string subtitle
    property string note
    property int titleSize: 15

    spacing: 2
    Layout.fillWidth: true

    VelquinLabel {
        Layout.fillWidth: true
        text: titles.title
        font.pixelSize: titles.titleSize
        font.weight: Font.Medium
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.1
        elide: Text.ElideRight
    }
    VelquinLabel {
        Layout.fillWidth: true
        visible: titles.subtitle.length > 0
        text: titles.subtitle
        textStyle: VelquinText.caption
        color: Theme.scheme.textMuted
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.1
        wrapMode: Text.Wrap
    }
    VelquinLabel {
        Layout.fillWidth: true
        visible: titles.note.length > 0
        text: titles.note
        textStyle: VelquinText.caption
        color: Theme.scheme.textMuted
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.1
        wrapMode: Text.Wrap
    }
}
