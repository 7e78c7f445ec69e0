import QtQuick

Window {
    visible: false
    color: "#F5F7FA"
}
