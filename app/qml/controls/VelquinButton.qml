import QtQuick
import QtQuick.Controls.Basic
import Velquin

// A pill-shaped button. Disabled, it is drawn at 45 % and ignores every
// press; callers show progress through the label and by disabling it.
AbstractButton {
    id: control

    enum Variant { Primary, Outline, Ghost, Danger }

    property int variant: VelquinButton.Variant.Primary
    property bool expand: false

    opacity: enabled ? 1 : 0.45
    focusPolicy: Qt.StrongFocus
    implicitHeight: 44
    implicitWidth: expand ? 0 : contentItem.implicitWidth + 44
    Accessible.role: Accessible.Button
    Accessible.name: text
    // Screen readers press through this action; the stock button ignores it.
    Accessible.onPressAction: if (enabled) clicked()

    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    background: Rectangle {
        radius: height / 2
        color: {
            switch (control.variant) {
            case VelquinButton.Variant.Outline:
                return Theme.scheme.surface;
            case VelquinButton.Variant.Ghost:
                return "transparent";
            case VelquinButton.Variant.Danger:
                return Theme.scheme.dangerSoft;
            default:
                return Theme.scheme.accent;
            }
        }
        border.width: control.variant === VelquinButton.Variant.Outline ? 1.5 : 0
        border.color: Theme.scheme.borderStrong
    }

    contentItem: Text {
        text: control.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: "Manrope"
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: {
            switch (control.variant) {
            case VelquinButton.Variant.Outline:
                return Theme.scheme.text;
            case VelquinButton.Variant.Ghost:
                return Theme.scheme.accent;
            case VelquinButton.Variant.Danger:
                return Theme.scheme.danger;
            default:
                return Theme.scheme.onAccent;
            }
        }
    }
}
