import QtQuick

// The mark at 24 px followed by the product name.
Row {
    id: lockup

    required property string name

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: name

    VelquinMark {
        size: 24
        anchors.verticalCenter: parent.verticalCenter
    }
    VelquinLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: lockup.name
        font.pixelSize: 20
        font.weight: Font.Bold
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1
    }
}
