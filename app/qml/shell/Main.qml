import QtQuick
import Velquin
import Velquin.Screens

// The main window over this run's providers.
Window {
    id: root

    required property ViewProviders app

    visible: false
    color: Theme.scheme.bg

    PlaceholderPage {
        anchors.fill: parent
        name: root.app.text.brand
    }
}
