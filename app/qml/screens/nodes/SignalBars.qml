pragma ComponentBehavior: Bound

import QtQuick
import Velquin

// Three bottom-aligned bars, 3 wide, 4, 8 and 13 tall, 2 apart; the first
// `lit` of them in the success colour.
Row {
    id: bars

    required property int lit

    spacing: 2
    Accessible.ignored: true

    Repeater {
        model: [4, 8, 13]

        Rectangle {
            required property int index
            required property int modelData

            // Bottom-aligned on the tallest bar.
            y: 13 - height
            width: 3
            height: modelData
            radius: 1
            color: index < bars.lit ? Theme.scheme.success : Theme.scheme.borderStrong
        }
    }
}
