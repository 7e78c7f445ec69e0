pragma ComponentBehavior: Bound

import QtQuick
import Velquin
import Velquin.Screens

// The screen the root flow chooses fills the window. Each screen is made in
// one place below; a screen that is not built yet shows its placeholder.
Item {
    id: flow

    required property ViewProviders app
    // The home shell is up and its duties have not started yet.
    readonly property bool homePending: app.rootFlow.screen === "home" && !app.rootFlow.homeStarted

    // Qt 6.4's Loader cannot make a bound component; a repeater of one can.
    Repeater {
        model: 1
        delegate: {
            switch (flow.app.rootFlow.screen) {
            case "signIn":
                return signIn;
            case "deviceLimit":
                return deviceLimit;
            case "onboarding":
                return onboarding;
            case "home":
                return home;
            default:
                return splash;
            }
        }
    }

    Component {
        id: splash

        Splash {
            objectName: "splash"
            anchors.fill: parent
        }
    }

    // Done: flow.app.rootFlow.afterAuth()
    Component {
        id: signIn

        PlaceholderPage {
            objectName: "signIn"
            anchors.fill: parent
            name: flow.app.text.pick("登录", "Sign in")
        }
    }

    Component {
        id: deviceLimit

        PlaceholderPage {
            objectName: "deviceLimit"
            anchors.fill: parent
            name: flow.app.text.pick("设备数量已达上限", "Device limit reached")
        }
    }

    // Done: flow.app.rootFlow.afterOnboarding()
    Component {
        id: onboarding

        PlaceholderPage {
            objectName: "onboarding"
            anchors.fill: parent
            name: flow.app.text.pick("欢迎使用", "Welcome")
        }
    }

    Component {
        id: home

        HomeShell {
            objectName: "home"
            anchors.fill: parent
            app: flow.app
        }
    }

    // The home shell's duties start after its first frame is out; a hidden
    // window draws no frames, so there they start at once.
    Connections {
        target: flow.Window.window
        enabled: flow.homePending
        function onFrameSwapped() {
            flow.app.rootFlow.homeDrawn();
        }
    }
    onHomePendingChanged: {
        if (homePending && !Window.window?.visible)
            Qt.callLater(app.rootFlow.homeDrawn);
    }
}
