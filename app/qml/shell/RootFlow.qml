pragma ComponentBehavior: Bound

import QtQuick
import Velquin

// The screen the root flow chooses fills the window. Each screen is made in
// one place below; a screen that is not built yet shows its placeholder.
Item {
    id: flow

    required property ViewProviders app
    // The home shell is up and its duties have not started yet.
    readonly property bool homePending: screen === "home" && !app.rootFlow.homeStarted

    readonly property string screen: app.rootFlow.screen

    // The sign-in screen is made while the splash waits for the stored
    // sign-in, built in slices between events, then shown at once when
    // nobody is signed in. Any other answer drops it. Until it is ready the
    // splash stays. The screen's own file is small (what it shows is made
    // after its first frame) and compiled here at once: a start known to be
    // signed out has it compiled already, and then makes no splash at all.
    readonly property Component signInScreen: Qt.createComponent("../Screens/AuthScreen.qml")
    readonly property bool signInShown: screen === "signIn" && signIn.status === Loader.Ready
    // No splash in its place meanwhile, not even while the window is made.
    readonly property bool signInDue: screen === "signIn" && signInScreen.status === Component.Ready

    // Made from the compiled screen only: a loader whose own compiling is cut
    // short (by asking for the screen at once) drops the screen's required
    // properties.
    Loader {
        id: signIn

        objectName: "signIn"
        anchors.fill: parent
        active: (flow.screen === "splash" || flow.screen === "signIn")
                && flow.signInScreen.status === Component.Ready
        asynchronous: flow.screen === "splash"
        visible: flow.signInShown
        Component.onCompleted: setSource("../Screens/AuthScreen.qml", { app: flow.app })
    }

    // Every other screen, each compiled when first shown (the splash ahead,
    // at start, for a stored sign-in); those with text are made once the
    // fonts are in. Qt 6.4's Loader cannot make a bound component; a
    // repeater of one can.
    Repeater {
        model: flow.signInDue ? 0 : 1
        delegate: {
            switch (flow.screen) {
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

        Loader {
            objectName: "splash"
            anchors.fill: parent
            Component.onCompleted: setSource("Splash.qml", { app: flow.app })
        }
    }

    Component {
        id: deviceLimit

        Loader {
            objectName: "deviceLimit"
            anchors.fill: parent
            active: flow.app.theme.fontsLoaded
            Component.onCompleted: setSource("../Screens/DeviceLimitScreen.qml", { app: flow.app })
        }
    }

    Component {
        id: onboarding

        Loader {
            objectName: "onboarding"
            anchors.fill: parent
            active: flow.app.theme.fontsLoaded
            Component.onCompleted: setSource("../Screens/OnboardingScreen.qml", { app: flow.app })
        }
    }

    Component {
        id: home

        Loader {
            objectName: "home"
            anchors.fill: parent
            active: flow.app.theme.fontsLoaded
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
