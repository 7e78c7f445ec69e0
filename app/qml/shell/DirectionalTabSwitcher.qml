pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Velquin

// Shows the page of the current tab. A new tab's page cross-fades in over
// 200 ms; while a direction of travel is set it also slides in by 6 % of its
// width, from the right for +1 and from the left for -1.
T.StackView {
    id: switcher

    required property ViewProviders app
    required property string page
    required property int direction

    Component.onCompleted: push(tabPage, { name: page }, T.StackView.Immediate)
    onPageChanged: replace(tabPage, { name: page })

    Component {
        id: tabPage

        Item {
            id: slot

            property string name

            PageHost {
                anchors.fill: parent
                app: switcher.app
                page: slot.name
                embedded: false
            }
        }
    }

    replaceEnter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: 200
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1]
        }
        NumberAnimation {
            property: "x"
            from: switcher.direction * switcher.width * 0.06
            to: 0
            duration: 200
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1]
        }
    }
    replaceExit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: 200
        }
    }
}
