pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velquin
import Velquin.Controls

// The three-page introduction after a first sign-in: swipe or press through,
// or skip. The view (app.onboarding) keeps the page and tells the root flow
// when the user is done.
Rectangle {
    id: screen

    required property ViewProviders app
    readonly property OnboardingView view: app.onboarding

    color: Theme.scheme.bg
    Component.onCompleted: view.open()
    Keys.onLeftPressed: view.page = view.page - 1
    Keys.onRightPressed: view.page = view.page + 1

    TextAction {
        objectName: "skipButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        text: screen.view.skipLabel
        onClicked: screen.view.skip()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 64
        anchors.bottomMargin: 32
        spacing: 24

        ListView {
            id: pages

            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: screen.view
            onMovementEnded: screen.view.page = Math.round(contentX / width)

            delegate: Item {
                id: page

                required property string title
                required property string body
                required property string icon
                required property bool success

                width: pages.width
                height: pages.height

                ColumnLayout {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 48, 420)
                    spacing: 14

                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.bottomMargin: 14
                        width: 120
                        height: 120
                        radius: 60
                        color: page.success ? Theme.scheme.successSoft : Theme.scheme.accentSoft

                        Icon {
                            anchors.centerIn: parent
                            width: 52
                            height: 52
                            name: page.icon
                            color: page.success ? Theme.scheme.success : Theme.scheme.accent
                        }
                    }

                    VelquinLabel {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: page.title
                        textStyle: VelquinText.h2
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }

                    VelquinLabel {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: page.body
                        textStyle: VelquinText.body
                        color: Theme.scheme.textSecondary
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            // The button and the keys move the pages over 220 ms.
            NumberAnimation {
                id: slide

                target: pages
                property: "contentX"
                duration: 220
                easing.type: Easing.Bezier
                easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1]
            }

            property int page: screen.view.page
            onPageChanged: {
                if (moving)
                    return;
                slide.to = page * width;
                slide.restart();
            }
        }

        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            Accessible.role: Accessible.StaticText
            Accessible.name: screen.app.text.pick("第 %1 页,共 %2 页", "Page %1 of %2")
                .arg(screen.view.page + 1).arg(pages.count)

            Repeater {
                model: pages.count

                delegate: Rectangle {
                    required property int index

                    width: index === screen.view.page ? 22 : 7
                    height: 7
                    radius: 3.5
                    color: index === screen.view.page ? Theme.scheme.accent : Theme.scheme.borderStrong
                    Behavior on width { NumberAnimation { duration: 220 } }
                    Behavior on color { ColorAnimation { duration: 220 } }
                }
            }
        }

        VelquinButton {
            objectName: "onboardingButton"
            Layout.fillWidth: true
            Layout.maximumWidth: 420
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.alignment: Qt.AlignHCenter
            expand: true
            text: screen.view.buttonLabel
            focus: true
            onClicked: screen.view.advance()
        }
    }
}
