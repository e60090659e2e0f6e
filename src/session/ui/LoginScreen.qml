import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Session
// The page for signing in or creating an account (two steps, the second with the SMS code). The
// logic lives in LoginScreenModel; this page lays it out, keeps the typed texts and closes itself
// on success, leaving the confirmation to the navigator's notice over the page below.
Item {
    id: page
    objectName: "loginScreen"

    property alias model: vm
    // Where the sign-in was asked from ("chat", "menu"); what the opener keeps meanwhile stays with it.
    property string from: ""
    readonly property bool persian: S.isPersian
    // Light grey on the dark gradient; on the light one the theme's darker grey keeps the texts legible.
    readonly property color muted: AppTheme.muted

    LoginScreenModel {
        id: vm
        auth: AuthState
        onDone: (confirmation) => page.finish(confirmation)
        onCodeSent: codeField.text = ""
    }

    // Closes the page; `confirmation` shows over whatever page comes next, for its own time.
    function finish(confirmation) {
        if (Navigator.close(page))
            Navigator.showNotice(confirmation)
    }

    function sendCode() {
        vm.submitRegisterStep1(usernameField.text, phoneField.text, emailField.text, registerPassword.text,
                               confirmPassword.text)
    }

    // Back to where the sign-in was asked from. A page already closing stays as it is.
    function leave() {
        Navigator.close(page)
    }

    // The first field of the form shown has the keys: when the page opens, and when the tab or the
    // step changes.
    readonly property string form: vm.tab === LoginScreenModel.Login ? "login" : "register" + vm.step
    onFormChanged: Qt.callLater(page.focusFirst)
    function focusFirst() {
        if (resetSheet.opened || externalSignIn.active)
            return
        const first = vm.tab === LoginScreenModel.Login ? identifierField
                    : vm.step === 1 ? usernameField : codeField
        first.forceActiveFocus()
    }

    // The ways back of a desktop page: Escape, Alt+Left, the Back key and the mouse's back button.
    // Keys the fields leave unused reach the page.
    focus: true
    Component.onCompleted: focusFirst()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back
                || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier))) {
            event.accepted = true
            page.leave()
        }
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: page.leave()
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.signInTop }
            GradientStop { position: 0.5; color: AppTheme.signInMiddle }
            GradientStop { position: 1; color: AppTheme.signInBottom }
        }
    }

    // One labelled line of input. The label sits in the empty field and moves to its top edge once the
    // field has focus or text, so what a field is for stays readable; `hint` shows in the focused empty field.
    component Field: ZvTextField {
        id: field
        property string label: ""
        property string hint: ""
        readonly property bool floated: text !== "" || activeFocus
        implicitHeight: 56
        font.pixelSize: 15
        placeholderText: floated ? hint : label
        selectByMouse: true
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        horizontalAlignment: Text.AlignLeft
        leftPadding: 14
        rightPadding: 14
        topPadding: floated && label !== "" ? 22 : 6
        bottomPadding: floated && label !== "" ? 4 : 6
        radius: 14
        fill: AppTheme.faintFill
        borderColor: AppTheme.faintBorder
        Text {
            objectName: field.objectName + "Label"
            visible: field.floated && field.label !== ""
            text: field.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            x: field.leftPadding
            y: 6
            width: field.width - field.leftPadding - field.rightPadding
            horizontalAlignment: Text.AlignLeft
            color: field.activeFocus ? AppTheme.focusedLabel : AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }

    // A password line: hidden until its eye button is pressed. The text never leaves the field but to the session.
    component PasswordField: Field {
        id: pw
        property bool hidden: true
        echoMode: hidden ? TextInput.Password : TextInput.Normal
        inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        rightPadding: S.isPersian ? 14 : 48
        leftPadding: S.isPersian ? 48 : 14
        ZvIconButton {
            objectName: pw.objectName + "Eye"
            // Out of the Tab chain: Tab goes on to the next field, and a click leaves the keys in this one.
            focusPolicy: Qt.NoFocus
            anchors.verticalCenter: parent.verticalCenter
            x: S.isPersian ? 4 : parent.width - width - 4
            implicitWidth: 40
            implicitHeight: 40
            glyph: String.fromCodePoint(pw.hidden ? 0xF06E : 0xF070) // eye / eye-slash
            foreground: AppTheme.muted
            onClicked: pw.hidden = !pw.hidden
        }
    }

    // A form's main button; a spinner takes the label's place while a session step runs.
    component MainButton: ZvFilledButton {
        id: mb
        width: parent.width
        implicitHeight: 52
        enabled: !busy
        text: busy ? "" : label
        property string label: ""
        property bool busy: false
        font.family: AppTheme.fontFamily
        ZvSpinner {
            objectName: "busySpinner"
            anchors.centerIn: parent
            width: 22
            height: 22
            arc: true
            running: mb.busy
            visible: mb.busy
        }
    }

    // The external sign-in page, in login or registration mode by the selected segment.
    component GoogleButton: Controls.Button {
        id: gb
        objectName: "googleButton"
        width: parent.width
        implicitHeight: 50
        opacity: enabled ? 1 : 0.55
        background: Rectangle {
            radius: 16
            color: Qt.rgba(1, 1, 1, 0.06)
            border.color: Qt.rgba(1, 1, 1, 0.22)
            border.width: 1
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 10
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "G"
                    color: AppTheme.isDark ? "white" : AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 28
                    font.weight: Font.Black
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.continueWithGoogle
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
            }
        }
    }

    component Message: Text {
        width: parent.width
        visible: text !== ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.dangerSoft
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        horizontalAlignment: Text.AlignLeft
    }

    component Gap: Item { width: 1 }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: body.implicitHeight + 60 + 4 + 28
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: body
            x: Math.max(18, (scroller.width - width) / 2)
            y: 60 + 4
            width: Math.min(scroller.width - 36, 520)

            Text {
                objectName: "loginTitle"
                width: parent.width
                text: vm.tab === LoginScreenModel.Login ? S.welcomeBack : S.createAccount
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 30
                font.weight: Font.Black
                font.letterSpacing: -0.6
                // mirrored with the layout in Persian
        horizontalAlignment: Text.AlignLeft
            }
            Gap { height: 8 }
            Text {
                width: parent.width
                text: vm.tab === LoginScreenModel.Login ? S.loginSubtitle : S.registerSubtitle
                color: page.muted
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pointSize: 14.5 * 0.75 // 14.5 px; pixelSize takes whole pixels only
                lineHeight: 1.4
                // mirrored with the layout in Persian
        horizontalAlignment: Text.AlignLeft
            }
            Gap { height: 20 }

            ZvGlassBox {
                width: parent.width
                radius: 18
                padding: 4
                backdrop: null
                Row {
                    width: parent.width
                    Repeater {
                        model: [
                            { tab: LoginScreenModel.Login, label: page.persian ? "ورود" : "Sign in", name: "segLogin" },
                            { tab: LoginScreenModel.Register, label: S.register, name: "segRegister" }
                        ]
                        // In a file Qt 6.4 cannot make Bound (its Loader, header or footer): this reads the file's ids.
                        // qmllint disable unqualified
                        delegate: Controls.AbstractButton {
                            id: seg
                            required property var modelData
                            readonly property bool selected: vm.tab === modelData.tab
                            objectName: modelData.name
                            width: parent.width / 2
                            implicitHeight: contentItem.implicitHeight + 24
                            onClicked: vm.switchTab(modelData.tab)
                            background: Rectangle {
                                radius: 14
                                color: seg.selected ? AppTheme.brand : "transparent"
                                Behavior on color { ColorAnimation { duration: 200 } }
                            }
                            contentItem: Text {
                                text: seg.modelData.label
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: seg.selected ? "white" : page.muted
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 15
                                font.weight: Font.Bold
                            }
                        }
                        // qmllint enable unqualified
                    }
                }
            }
            Gap { height: 16 }

            ZvGlassBox {
                id: card
                objectName: "formCard"
                width: parent.width
                radius: 26
                leftPadding: 18
                rightPadding: 18
                topPadding: 20
                bottomPadding: 20
                backdrop: null

                Item {
                    width: parent.width
                    implicitHeight: loginForm.visible ? loginForm.implicitHeight
                                  : step1.visible ? step1.implicitHeight : step2.implicitHeight
                    height: implicitHeight

                    // Sign in.
                    Column {
                        id: loginForm
                        objectName: "loginForm"
                        width: parent.width
                        visible: vm.tab === LoginScreenModel.Login
                        GoogleButton {
                            enabled: !vm.busy
                            onClicked: page.openExternalSignIn()
                        }
                        Gap { height: 14 }
                        Row {
                            width: parent.width
                            spacing: 10
                            Rectangle { width: (parent.width - orText.width - 20) / 2; height: 1; color: AppTheme.dark.divider; anchors.verticalCenter: parent.verticalCenter }
                            Text { id: orText; text: S.orContinueWith; color: page.muted; font.family: AppTheme.fontFamily; font.pixelSize: 12 }
                            Rectangle { width: (parent.width - orText.width - 20) / 2; height: 1; color: AppTheme.dark.divider; anchors.verticalCenter: parent.verticalCenter }
                        }
                        Gap { height: 14 }
                        Field {
                            id: identifierField
                            objectName: "identifierField"
                            width: parent.width
                            label: S.loginIdentifier
                            KeyNavigation.tab: loginPassword
                            onAccepted: loginPassword.forceActiveFocus()
                        }
                        Gap { height: 12 }
                        PasswordField {
                            id: loginPassword
                            objectName: "loginPassword"
                            width: parent.width
                            label: page.persian ? "رمز عبور" : "Password"
                            onAccepted: vm.submitLogin(identifierField.text, text)
                        }
                        Gap { height: 6 }
                        Item {
                            width: parent.width
                            height: forgot.implicitHeight
                            ZvTextButton {
                                id: forgot
                                objectName: "forgotPassword"
                                anchors.right: parent.right
                                text: S.forgotPassword
                                font.family: AppTheme.fontFamily
                                onClicked: resetSheet.open()
                            }
                        }
                        Message {
                            objectName: "loginMessage"
                            text: vm.message
                        }
                        Gap { height: vm.message !== "" ? 16 : 8 }
                        MainButton {
                            objectName: "loginSubmit"
                            busy: vm.busy
                            label: page.persian ? "ورود" : "Sign in"
                            onClicked: vm.submitLogin(identifierField.text, loginPassword.text)
                        }
                    }

                    // Registration, step 1.
                    Column {
                        id: step1
                        objectName: "registerStep1"
                        width: parent.width
                        spacing: 0
                        visible: vm.tab === LoginScreenModel.Register && vm.step === 1
                        GoogleButton {
                            enabled: !vm.busy
                            onClicked: page.openExternalSignIn()
                        }
                        Gap { height: 14 }
                        Field {
                            id: usernameField
                            objectName: "usernameField"
                            width: parent.width
                            label: S.username
                            onAccepted: phoneField.forceActiveFocus()
                        }
                        Gap { height: 12 }
                        Field {
                            id: phoneField
                            objectName: "phoneField"
                            width: parent.width
                            label: S.phoneRequired
                            hint: "09xxxxxxxxx"
                            inputMethodHints: Qt.ImhDialableCharactersOnly
                            onAccepted: emailField.forceActiveFocus()
                        }
                        Gap { height: 12 }
                        Field {
                            id: emailField
                            objectName: "emailField"
                            width: parent.width
                            label: S.emailOptional
                            inputMethodHints: Qt.ImhEmailCharactersOnly
                            onAccepted: registerPassword.forceActiveFocus()
                        }
                        Gap { height: 12 }
                        PasswordField {
                            id: registerPassword
                            objectName: "registerPassword"
                            width: parent.width
                            label: S.password
                            onAccepted: confirmPassword.forceActiveFocus()
                        }
                        Gap { height: 12 }
                        PasswordField {
                            id: confirmPassword
                            objectName: "confirmPassword"
                            width: parent.width
                            label: S.confirmPassword
                            onAccepted: page.sendCode()
                        }
                        Gap { height: vm.message !== "" ? 10 : 0 }
                        Message {
                            objectName: "step1Message"
                            text: vm.message
                        }
                        Gap { height: 16 }
                        MainButton {
                            objectName: "sendCode"
                            busy: vm.busy
                            label: S.sendOtp
                            onClicked: page.sendCode()
                        }
                    }

                    // Registration, step 2: the SMS code.
                    Column {
                        id: step2
                        objectName: "registerStep2"
                        width: parent.width
                        visible: vm.tab === LoginScreenModel.Register && vm.step === 2
                        Text {
                            width: parent.width
                            text: S.verifyPhone
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 20
                            font.weight: Font.ExtraBold
                            // mirrored with the layout in Persian
        horizontalAlignment: Text.AlignLeft
                        }
                        Gap { height: 8 }
                        Text {
                            objectName: "codeSentTo"
                            width: parent.width
                            text: S.otpSentTo(vm.codePhone)
                            textFormat: Text.PlainText
                            color: page.muted
                            wrapMode: Text.Wrap
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            // mirrored with the layout in Persian
        horizontalAlignment: Text.AlignLeft
                        }
                        Gap { height: 18 }
                        Field {
                            id: codeField
                            objectName: "codeField"
                            width: parent.width
                            implicitHeight: 64
                            label: S.otpCode
                            hint: "000000"
                            inputMethodHints: Qt.ImhDigitsOnly
                            maximumLength: 6
                            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
                            font.pixelSize: 28
                            font.weight: Font.Bold
                            font.letterSpacing: 8
                            horizontalAlignment: Text.AlignHCenter
                            onAccepted: vm.submitRegisterStep2(text)
                        }
                        Gap { height: vm.message !== "" ? 10 : 0 }
                        Message {
                            objectName: "step2Message"
                            text: vm.message
                        }
                        Gap { height: 16 }
                        MainButton {
                            objectName: "completeRegistration"
                            busy: vm.busy
                            label: S.completeRegistration
                            onClicked: vm.submitRegisterStep2(codeField.text)
                        }
                        Gap { height: 10 }
                        Controls.Button {
                            id: back
                            objectName: "codeBack"
                            width: parent.width
                            implicitHeight: 48
                            enabled: !vm.busy
                            opacity: enabled ? 1 : 0.45
                            onClicked: vm.backToStep1()
                            background: Rectangle {
                                radius: height / 2
                                color: "transparent"
                                border.width: 1
                                border.color: AppTheme.strongOutline
                            }
                            contentItem: Text {
                                text: page.persian ? "بازگشت" : "Back"
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: AppTheme.text
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }
            }
        }
    }

    // A bare bar: only the way back, over the gradient.
    ZvIconButton {
        objectName: "loginBack"
        x: page.persian ? page.width - width - 8 : 8
        y: 8
        implicitWidth: 44
        implicitHeight: 44
        glyph: String.fromCodePoint(page.persian ? 0xF061 : 0xF060) // arrow pointing back
        onClicked: page.leave()
    }
    // The external sign-in page over the whole screen; signed in, this page closes as after a sign-in.
    function openExternalSignIn() {
        externalSignIn.active = true
    }
    Loader {
        id: externalSignIn
        objectName: "externalSignInLoader"
        anchors.fill: parent
        z: 10
        active: false
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: ExternalSignInPage {
            mode: vm.tab === LoginScreenModel.Register ? "register" : "login"
            onFinished: (signedIn) => {
                externalSignIn.active = false
                if (signedIn)
                    page.finish(S.signedInAs(AuthState.user.username))
                else
                    page.focusFirst()
            }
        }
        // qmllint enable unqualified
    }

    // The snack bar of this page (the reset sheet's notices).
    ZvTopSnackBar {
        id: pageSnack
        objectName: "loginSnack"
        anchors.fill: parent
        z: 1000
    }

    // Resetting a forgotten password with an SMS code, as a sheet from the bottom. It signs nobody in:
    // afterwards the user signs in here as usual.
    Controls.Popup {
        id: resetSheet
        objectName: "resetSheet"
        parent: page
        modal: true
        dim: true
        focus: true
        padding: 0
        margins: 0
        width: Math.min(page.width, 560)
        height: Math.min(resetColumn.implicitHeight + 16 + 20, page.height)
        x: (page.width - width) / 2
        y: page.height - height
        closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
        onAboutToShow: {
            resetPhone.text = ""
            resetCode.text = ""
            resetPassword.text = ""
            reset.shown = true
        }
        onOpened: resetSheet.focusStep()
        onClosed: {
            reset.shown = false
            page.focusFirst()
        }
        // Each step's field has the keys as the step opens.
        readonly property int step: reset.step
        onStepChanged: if (opened) Qt.callLater(resetSheet.focusStep)
        function focusStep() {
            (reset.step === 1 ? resetPhone : reset.step === 2 ? resetCode : resetPassword).forceActiveFocus()
        }

        enter: Transition { NumberAnimation { property: "y"; from: page.height; to: page.height - resetSheet.height; duration: 220; easing.type: Easing.OutCubic } }
        exit: Transition { NumberAnimation { property: "y"; from: resetSheet.y; to: page.height; duration: 180; easing.type: Easing.InCubic } }

        PasswordResetModel {
            id: reset
            shown: false
            onCodeSent: pageSnack.show(S.otpSent, 0)
            onDone: {
                resetSheet.close()
                // The sign-in's failure and the password it was tried with belong to the old password.
                vm.forgetFailure()
                loginPassword.text = ""
                pageSnack.show(page.persian ? "ثبت رمز جدید" : "Set new password", 0)
            }
        }

        // The surface colour, rounded at the top only.
        background: Item {
            clip: true
            Rectangle {
                width: parent.width
                height: parent.height + 22
                radius: 22
                color: AppTheme.surface
            }
        }

        // Over the window's overlay, outside the page's mirroring: Persian lays it out right to left here.
        contentItem: Flickable {
            LayoutMirroring.enabled: S.isPersian
            LayoutMirroring.childrenInherit: true
            clip: true
            contentWidth: width
            contentHeight: resetColumn.implicitHeight + 36
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            Column {
                id: resetColumn
                x: 20
                y: 16
                width: parent.width - 40

                Text {
                    objectName: "resetHeading"
                    width: parent.width
                    text: S.forgotPasswordSms
                    textFormat: Text.PlainText
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pointSize: 18 * 0.75
                    font.weight: Font.ExtraBold
                    horizontalAlignment: Text.AlignLeft
                }
                Gap { height: 14 }
                Text {
                    objectName: "resetError"
                    width: parent.width
                    visible: reset.error !== ""
                    text: reset.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.dangerSoft
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    horizontalAlignment: Text.AlignLeft
                }
                Gap { height: reset.error !== "" ? 8 : 0 }
                Field {
                    id: resetPhone
                    objectName: "resetPhone"
                    visible: reset.step === 1
                    width: parent.width
                    label: page.persian ? "شماره (الزامی)" : "Phone (required)"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    onAccepted: reset.submitPhone(text)
                }
                Field {
                    id: resetCode
                    objectName: "resetCode"
                    visible: reset.step === 2
                    width: parent.width
                    label: page.persian ? "کد تأیید" : "Verification code"
                    // Persian or Latin digits: both are read as the same code.
                    inputMethodHints: Qt.ImhDigitsOnly
                    onAccepted: reset.submitCode(resetPhone.text, text)
                }
                PasswordField {
                    id: resetPassword
                    objectName: "resetNewPassword"
                    visible: reset.step === 3
                    width: parent.width
                    label: S.newPassword
                    onAccepted: reset.submitPassword(text)
                }
                Gap { height: 12 }
                ZvFilledButton {
                    objectName: "resetSubmit"
                    width: parent.width
                    implicitHeight: 52
                    enabled: !reset.busy
                    font.family: AppTheme.fontFamily
                    text: reset.busy ? "…"
                        : reset.step === 1 ? (page.persian ? "ارسال کد تأیید" : "Send verification code")
                        : reset.step === 2 ? S.verifyOtp : S.resetPassword
                    onClicked: {
                        if (reset.step === 1)
                            reset.submitPhone(resetPhone.text)
                        else if (reset.step === 2)
                            reset.submitCode(resetPhone.text, resetCode.text)
                        else
                            reset.submitPassword(resetPassword.text)
                    }
                }
            }
        }
    }
}
