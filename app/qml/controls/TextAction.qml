import QtQuick
import Velquin

// A small text-only action ("Send code", "Change"): accent while it can be
// used, muted and inert otherwise.
Pressable {
    id: action

    implicitWidth: implicitContentWidth + 8
    implicitHeight: 32

    background: FocusRing {
        visible: action.visualFocus
        controlRadius: 6
    }

    contentItem: VelquinLabel {
        text: action.text
        color: action.enabled ? Theme.scheme.accent : Theme.scheme.textMuted
        font.pixelSize: 13
        font.weight: Font.DemiBold
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
