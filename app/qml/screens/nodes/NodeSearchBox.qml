import QtQuick
import QtQuick.Controls.Basic
import Velquin
import Velquin.Controls

// One line of search text with a search icon; every change sets the query.
Rectangle {
    id: box

    required property ViewProviders app

    implicitHeight: 44
    radius: 10
    color: Theme.scheme.bgSubtle
    border.width: 1.5
    border.color: field.activeFocus ? Theme.scheme.accent : "transparent"

    LineIcon {
        id: searchIcon

        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 18
        color: Theme.scheme.textMuted
    }

    TextField {
        id: field

        objectName: "nodeSearch"
        anchors.left: searchIcon.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: box.app.nodes.query
        placeholderText: box.app.text.searchPh
        placeholderTextColor: Theme.scheme.textMuted
        color: Theme.scheme.text
        selectionColor: Theme.scheme.accent
        selectedTextColor: Theme.scheme.onAccent
        font.family: "Velquin Manrope"
        font.pixelSize: 14
        leftPadding: 0
        rightPadding: 0
        background: null
        Accessible.role: Accessible.EditableText
        Accessible.name: box.app.text.searchPh
        onTextEdited: box.app.nodes.query = text
    }
}
