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
            app: flow.app
        }
    }

    Component {
        id: signIn

        AuthScreen {
            objectName: "signIn"
            anchors.fill: parent
            app: flow.app
        }
    }

    Component {
        id: deviceLimit

        DeviceLimitScreen {
            objectName: "deviceLimit"
            anchors.fill: parent
            app: flow.app
        }
    }

    Component {
        id: onboarding

        OnboardingScreen {
            objectName: "onboarding"
            anchors.fill: parent
            app: flow.app
        }
    }

    // The home shell and every page are compiled when first shown, so the
    // screens before it come up sooner.
    Component {
        id: home

        Loader {
            objectName: "home"
            anchors.fill: parent
            Component.onCompleted: setSource("HomeShell.qml", { app: flow.app })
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
