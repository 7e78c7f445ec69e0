import QtQuick
import Velquin

// What a pull-to-refresh shows above the content of a flickable: a spinner
// that comes in with the pull. Released past `threshold`, the pull refreshes.
Item {
    id: indicator

    required property Flickable flickable
    property real threshold: 64
    // The distance pulled past the top, 0 when not pulled.
    readonly property real pulled: Math.max(0, -flickable.verticalOvershoot)

    signal triggered()

    width: flickable.width
    height: pulled
    visible: pulled > 0
    Accessible.ignored: true

    Spinner {
        anchors.centerIn: parent
        size: 20
        opacity: Math.min(1, indicator.pulled / indicator.threshold)
    }

    Connections {
        target: indicator.flickable
        function onDragEnded() {
            if (indicator.pulled >= indicator.threshold)
                indicator.triggered();
        }
    }
}
