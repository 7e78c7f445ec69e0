import QtQuick
import Velquin

// The sign-in screen: its background and glows, drawn in the very first
// frame, and over them the hero, the card with the log-in and sign-up tabs
// and the terms line (AuthContent). Those are all still hidden when the
// screen first shows, as their entrance starts from nothing, so they are
// made right after that frame, once the fonts are in, in one go (nothing on
// screen moves yet). The form (app.auth) holds every rule; when a sign-in
// is done it tells the root flow itself.
Rectangle {
    id: screen

    required property ViewProviders app
    readonly property AuthForm form: app.auth

    // The form and the content start once the shown screen has been drawn:
    // the root flow may make it ahead, hidden behind the splash, and the
    // form's first look into the keychain waits for the first frame, not
    // the other way round.
    property bool started: false
    property bool contentDue: false

    color: Theme.scheme.bg
    Component.onDestruction: form.close()

    function start() {
        form.open();
        contentDue = true;
    }

    Connections {
        target: screen.Window.window
        enabled: screen.visible && !screen.started
        function onFrameSwapped() {
            screen.started = true;
            starting.start();
        }
    }

    // From the event loop, not from within the frame's own signal.
    Timer {
        id: starting

        interval: 0
        onTriggered: screen.start()
    }

    // Two soft glows behind everything.
    GlowDisc {
        x: -width * 0.35
        y: -height * 0.3
        diameter: 360
        blur: 120
        color: Qt.rgba(Theme.scheme.accent.r, Theme.scheme.accent.g, Theme.scheme.accent.b, Theme.dark ? 0.16 : 0.13)
        Accessible.ignored: true
    }
    GlowDisc {
        x: screen.width - width * 0.6
        y: screen.height - height * 0.55
        diameter: 320
        blur: 120
        color: Qt.rgba(Theme.scheme.accent.r, Theme.scheme.accent.g, Theme.scheme.accent.b, Theme.dark ? 0.16 : 0.13)
        Accessible.ignored: true
    }

    Loader {
        objectName: "authContent"
        anchors.fill: parent
        active: screen.contentDue && screen.app.theme.fontsLoaded
        Component.onCompleted: setSource("AuthContent.qml", { app: screen.app })
    }
}
