pragma ComponentBehavior: Bound

import QtQuick
import Velquin
import Velquin.Controls

// Every shared control in its variants, on one page of the gallery. A new
// control gets its own SheetSection.
Window {
    id: sheet

    required property ViewProviders app

    visible: false
    color: Theme.scheme.bg

    Flow {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24

        SheetSection {
            title: "VelquinButton"

            Repeater {
                model: [VelquinButton.Variant.Primary, VelquinButton.Variant.Outline,
                    VelquinButton.Variant.Ghost, VelquinButton.Variant.Danger]

                delegate: Row {
                    id: pair

                    required property int modelData

                    spacing: 12

                    VelquinButton {
                        variant: pair.modelData
                        text: sheet.app.text.connectNow
                    }
                    VelquinButton {
                        variant: pair.modelData
                        enabled: false
                        text: sheet.app.text.pick("已停用", "Disabled")
                    }
                }
            }
        }

        SheetSection {
            title: "VelquinToast · Shadow"

            Item {
                width: toast.width
                height: toast.height + 16

                VelquinToast {
                    id: toast

                    message: sheet.app.text.pick("已复制到剪贴板", "Copied to the clipboard")
                }
            }
        }
    }
}
