import QtQml

// One entry of an adaptive menu: an icon, a label, and whether it destroys
// something. triggered() is its action.
QtObject {
    required property string label
    property string icon
    property bool destructive: false

    signal triggered()
}
