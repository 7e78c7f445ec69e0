import QtQuick
import QtQuick.Templates as T
import Velquin

// The touch feedback of a pressable card in the mobile layout: a soft tint
// that grows from where the finger went down until it fills the card, and
// fades once the finger lifts. It stays inside the card's rounded outline
// without clipping (which the software renderer cannot do round a corner):
// the tint is a round spot that widens into the card's own rounded box.
Item {
    id: ripple

    required property T.AbstractButton control
    // The card's corner radius.
    property real radius: 14
    // 0 a spot at the press point .. 1 the whole card.
    property real spread: 0
    property point origin
    readonly property real spot: 40

    anchors.fill: parent

    Connections {
        target: ripple.control

        function onPressedChanged() {
            if (ripple.control.pressed) {
                ripple.origin = Qt.point(ripple.control.pressX, ripple.control.pressY);
                fade.stop();
                tint.opacity = 1;
                grow.restart();
            } else {
                fade.restart();
            }
        }
    }

    NumberAnimation {
        id: grow

        target: ripple
        property: "spread"
        from: 0
        to: 1
        duration: 280
        easing.type: Easing.OutCubic
    }

    NumberAnimation {
        id: fade

        target: tint
        property: "opacity"
        to: 0
        duration: 220
    }

    Rectangle {
        id: tint

        // Where the spot starts: centred on the press, kept inside the card.
        readonly property real startX: Math.max(0, Math.min(ripple.width - ripple.spot,
                                                            ripple.origin.x - ripple.spot / 2))
        readonly property real startY: Math.max(0, Math.min(ripple.height - ripple.spot,
                                                            ripple.origin.y - ripple.spot / 2))

        x: startX * (1 - ripple.spread)
        y: startY * (1 - ripple.spread)
        width: ripple.spot + (ripple.width - ripple.spot) * ripple.spread
        height: ripple.spot + (ripple.height - ripple.spot) * ripple.spread
        radius: ripple.spot / 2 + (ripple.radius - ripple.spot / 2) * ripple.spread
        color: Qt.rgba(Theme.scheme.accent.r, Theme.scheme.accent.g, Theme.scheme.accent.b, 0.14)
        opacity: 0
        visible: opacity > 0
    }
}
