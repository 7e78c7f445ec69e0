import QtQuick
import QtQuick.Layouts
import Velquin
import Velquin.Controls

// What the sign-in screen shows over its background: the hero, the card with
// the log-in and sign-up tabs, and the terms line, fading in from the moment
// they are made.
Item {
    id: screen

    required property ViewProviders app
    readonly property AuthForm form: app.auth

    // How far each part has come in: 0 hidden and 14 px low, 1 in place.
    property real heroIn: 0
    property real cardIn: 0
    property real captionIn: 0

    // The banner's text, kept while the banner fades out after a clear.
    property string lastError
    readonly property string error: form.error
    onErrorChanged: if (error.length > 0) lastError = error

    ParallelAnimation {
        running: true

        NumberAnimation { target: screen; property: "heroIn"; to: 1; duration: 341; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1] }
        SequentialAnimation {
            PauseAnimation { duration: 136 }
            NumberAnimation { target: screen; property: "cardIn"; to: 1; duration: 484; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1] }
        }
        SequentialAnimation {
            PauseAnimation { duration: 260 }
            NumberAnimation { target: screen; property: "captionIn"; to: 1; duration: 360; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1] }
        }
    }

    Connections {
        target: screen.form
        function onFocusCodeRequested() {
            codeInput.forceActiveFocus();
        }
        function onFocusPasswordRequested() {
            focusPassword.start();
        }
    }

    // Typing starts at once: in the e-mail while it is empty, else in the
    // password, so a returning user types the password and presses Enter.
    Component.onCompleted: {
        if (!form.signUpTab)
            (form.email.length === 0 ? emailInput : logInPassword.textInput).forceActiveFocus();
    }

    // The password step is drawn first; the focus follows right after.
    Timer {
        id: focusPassword

        interval: 0
        onTriggered: signUpPassword.textInput.forceActiveFocus()
    }

    // A short window (the desktop's smallest is 640 high) tightens the gaps,
    // so the whole form with its error banner and the terms line fits; it
    // scrolls only below that.
    readonly property bool compact: height < 720
    readonly property int edge: compact ? 14 : 24

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight + 2 * screen.edge)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column

            // Centred without the notices that come and go, so one opening
            // leaves the hero and the tabs where they are; a window too short
            // for the whole form moves it up just enough to show it.
            readonly property real steadyHeight: implicitHeight - errorRoom.taken - noticeRoom.taken

            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(screen.edge, Math.min((parent.height - steadyHeight) / 2,
                                              parent.height - screen.edge - implicitHeight))
            width: Math.min(420, screen.width - 40)
            spacing: screen.compact ? 14 : 22

            // The hero.
            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                opacity: screen.heroIn
                transform: Translate { y: 14 * (1 - screen.heroIn) }

                VelquinAppIcon {
                    Layout.alignment: Qt.AlignHCenter
                }

                VelquinLabel {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 6
                    text: screen.app.text.brand
                    textStyle: VelquinText.h1
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                VelquinLabel {
                    Layout.alignment: Qt.AlignHCenter
                    text: screen.app.text.pick("极速 · 稳定 · 省心", "Fast · Stable · Effortless")
                    textStyle: VelquinText.sm
                    color: Theme.scheme.textSecondary
                }
            }

            // The card.
            Item {
                Layout.fillWidth: true
                implicitHeight: card.implicitHeight
                opacity: screen.cardIn
                transform: Translate { y: 14 * (1 - screen.cardIn) }

                Shadow {
                    box: card
                    preset: Shadow.Preset.Md
                    radius: 14
                }

                Rectangle {
                    id: card

                    width: parent.width
                    implicitHeight: cardColumn.implicitHeight + 48
                    radius: 14
                    color: Theme.scheme.surface
                    border.width: 1
                    border.color: Theme.scheme.border

                    ColumnLayout {
                        id: cardColumn

                        x: 24
                        y: 24
                        width: parent.width - 48
                        spacing: 16

                        // The tabs, and under them the last failure; its text
                        // stays while it fades out.
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0

                            AuthTabs {
                                Layout.fillWidth: true
                                app: screen.app
                            }

                            NoticeRoom {
                                id: errorRoom

                                shown: screen.form.error.length > 0
                                gap: cardColumn.spacing

                                Rectangle {
                                    width: parent.width
                                    implicitHeight: errorText.implicitHeight + 20
                                    radius: 10
                                    color: Theme.scheme.dangerSoft
                                    border.width: 1
                                    border.color: Theme.scheme.danger
                                    Accessible.role: Accessible.AlertMessage
                                    Accessible.name: errorText.text

                                    Icon {
                                        id: alertIcon

                                        x: 12
                                        y: 11
                                        width: 18
                                        height: 18
                                        name: "circle-alert"
                                        color: Theme.scheme.danger
                                    }

                                    VelquinLabel {
                                        id: errorText

                                        objectName: "authError"
                                        anchors.left: alertIcon.right
                                        anchors.leftMargin: 8
                                        anchors.right: parent.right
                                        anchors.rightMargin: 12
                                        y: 10
                                        text: screen.lastError
                                        textStyle: VelquinText.sm
                                        color: Theme.scheme.danger
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                        }

                        // The e-mail: every step but the sign-up password; on
                        // sign-up, where the code went under it.
                        ColumnLayout {
                            Layout.fillWidth: true
                            visible: !screen.form.signUpTab || screen.form.registerStep === 0
                            spacing: 0

                            VelquinFieldBox {
                                Layout.fillWidth: true
                                label: screen.app.text.pick("邮箱", "Email")
                                leadingIcon: "mail"
                                focused: emailInput.activeFocus

                                Item {
                                    width: parent.width
                                    implicitHeight: emailInput.implicitHeight

                                    VelquinInput {
                                        id: emailInput

                                        objectName: "emailInput"
                                        width: parent.width - (sendCode.visible ? sendCode.width + 6 : 0)
                                        text: screen.form.email
                                        placeholderText: screen.app.text.pick("你的邮箱地址", "you@example.com")
                                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                        Accessible.name: screen.app.text.pick("邮箱", "Email")
                                        onTextEdited: screen.form.email = text
                                        onAccepted: {
                                            if (screen.form.signUpTab)
                                                screen.form.submitEmail();
                                            else
                                                logInPassword.textInput.forceActiveFocus();
                                        }
                                    }

                                    TextAction {
                                        id: sendCode

                                        objectName: "sendCode"
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: screen.form.signUpTab
                                        enabled: screen.form.sendCodeEnabled
                                        text: screen.form.sendCodeLabel
                                        onClicked: screen.form.sendCode()
                                    }
                                }
                            }

                            NoticeRoom {
                                id: noticeRoom

                                visible: screen.form.signUpTab
                                shown: screen.form.codeSent
                                gap: 8

                                VelquinLabel {
                                    objectName: "codeSentNotice"
                                    width: parent.width
                                    text: screen.form.codeSentNotice
                                    textStyle: VelquinText.caption
                                    color: Theme.scheme.success
                                    elide: Text.ElideRight
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                            }
                        }

                        // Log in.
                        ColumnLayout {
                            Layout.fillWidth: true
                            visible: !screen.form.signUpTab
                            spacing: 16

                            PasswordField {
                                id: logInPassword

                                Layout.fillWidth: true
                                app: screen.app
                                placeholder: screen.app.text.pick("输入密码", "Enter password")
                                onSubmitted: screen.form.submitPassword()
                            }

                            VelquinLabel {
                                Layout.alignment: Qt.AlignRight
                                Layout.topMargin: -6
                                text: screen.app.text.pick("忘记密码?", "Forgot password?")
                                textStyle: VelquinText.caption
                                font.weight: Font.DemiBold
                                color: Theme.scheme.accent
                            }

                            PrimaryAction {
                                objectName: "logInButton"
                                Layout.fillWidth: true
                                text: screen.form.logInLabel
                                enabled: screen.form.logInEnabled
                                busy: screen.form.busy
                                onClicked: screen.form.logIn()
                            }
                        }

                        // Sign up, step 0: the code.
                        ColumnLayout {
                            Layout.fillWidth: true
                            visible: screen.form.signUpTab && screen.form.registerStep === 0
                            spacing: 16

                            VelquinFieldBox {
                                Layout.fillWidth: true
                                label: screen.app.text.pick("邮箱验证码", "Verification code")
                                leadingIcon: "shield-check"
                                focused: codeInput.activeFocus

                                VelquinInput {
                                    id: codeInput

                                    objectName: "codeInput"
                                    text: screen.form.code
                                    maximumLength: 6
                                    font.family: "Velquin Mono"
                                    font.letterSpacing: 6
                                    inputMethodHints: Qt.ImhNoPredictiveText
                                    Accessible.name: screen.app.text.pick("邮箱验证码", "Verification code")
                                    onTextEdited: screen.form.code = text
                                    onAccepted: screen.form.submitCode()
                                }
                            }

                            PrimaryAction {
                                objectName: "nextButton"
                                Layout.fillWidth: true
                                text: screen.form.nextLabel
                                enabled: screen.form.nextEnabled
                                busy: screen.form.busy
                                onClicked: screen.form.submitCode()
                            }
                        }

                        // Sign up, step 1: the password.
                        ColumnLayout {
                            Layout.fillWidth: true
                            visible: screen.form.signUpTab && screen.form.registerStep === 1
                            spacing: 16

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8

                                Icon {
                                    width: 18
                                    height: 18
                                    name: "mail"
                                    color: Theme.scheme.textMuted
                                }

                                VelquinLabel {
                                    Layout.fillWidth: true
                                    text: screen.form.email
                                    textStyle: VelquinText.sm
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                }

                                TextAction {
                                    objectName: "changeEmail"
                                    text: screen.app.text.pick("改邮箱", "Change")
                                    onClicked: screen.form.changeEmail()
                                }
                            }

                            PasswordField {
                                id: signUpPassword

                                Layout.fillWidth: true
                                app: screen.app
                                placeholder: screen.app.text.pick("设置登录密码(用于多端登录)",
                                                                  "Set a password (for multi-device login)")
                                onSubmitted: screen.form.submitPassword()
                            }

                            PrimaryAction {
                                objectName: "createButton"
                                Layout.fillWidth: true
                                text: screen.form.createLabel
                                enabled: screen.form.createEnabled
                                busy: screen.form.busy
                                onClicked: screen.form.signUp()
                            }
                        }
                    }
                }
            }

            VelquinLabel {
                Layout.fillWidth: true
                opacity: screen.captionIn
                transform: Translate { y: 14 * (1 - screen.captionIn) }
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.app.text.pick("继续即代表同意《服务条款》与《隐私政策》",
                                           "By continuing you agree to our Terms & Privacy Policy")
                textStyle: VelquinText.caption
                color: Theme.scheme.textMuted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
