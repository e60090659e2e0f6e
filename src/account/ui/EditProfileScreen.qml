pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Dialogs
import Zelvane.Core
import Zelvane.Design
import Zelvane.Account
// Editing the own profile: banner and avatar (each uploaded when picked), and the five fields saved
// together. Leaving with unsaved edits asks first.
Item {
    id: page
    objectName: "editProfileScreen"

    readonly property alias model: vm
    readonly property int stackIndex: Controls.StackView.index
    readonly property bool persian: S.isPersian

    EditProfileScreenModel {
        id: vm
        // The message shows over the page that opened the editor, once this one has closed.
        onSaved: (message) => {
            if (Navigator.close(page))
                Navigator.showNotice(message)
        }
    }

    Connections {
        target: vm.picker
        function onPickRequested() { fileDialog.open() }
        // An answer that came another way (a drop, a test) closes the dialog too, once the answer
        // has been taken: that close is no cancel.
        function onAnswered() {
            if (fileDialog.visible)
                Qt.callLater(page.closeAnsweredDialog)
        }
    }
    function closeAnsweredDialog() {
        fileDialog.answeredElsewhere = true
        fileDialog.close()
        fileDialog.answeredElsewhere = false
    }
    FileDialog {
        id: fileDialog
        objectName: "profileFileDialog"
        property bool answeredElsewhere: false
        // The screen's picker is the one a dialog answers.
        readonly property DialogImagePicker picker: vm.picker as DialogImagePicker
        currentFolder: vm.picker.startFolder
        nameFilters: ["Images (*.jpg *.jpeg *.png *.webp *.bmp *.gif)"]
        fileMode: FileDialog.OpenFile
        onAccepted: picker.answer(selectedFile.toString())
        onRejected: if (!answeredElsewhere) picker.cancel()
    }

    function leave() {
        if (vm.dirty && !vm.saving)
            discardDialog.open()
        else
            Navigator.close(page)
    }

    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: leave()
    Keys.onBackPressed: leave()

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    component Field: Column {
        id: field
        property alias text: input.text
        property string label: ""
        property int glyph: 0
        property string problem: ""
        property int lines: 1
        property int hints: Qt.ImhNone
        signal edited(string text)
        width: parent.width
        spacing: 4
        Text {
            width: parent.width
            // At the start side: the page's mirroring puts it on the right in Persian.
            horizontalAlignment: Text.AlignLeft
            text: field.label
            textFormat: Text.PlainText
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
        Rectangle {
            width: parent.width
            height: field.lines > 1 ? 96 : 44
            radius: 12
            color: AppTheme.inputFill
            border.width: field.problem !== "" ? 1 : 0
            border.color: AppTheme.danger
            Text {
                id: fieldIcon
                x: page.persian ? parent.width - width - 12 : 12
                y: field.lines > 1 ? 12 : (parent.height - height) / 2
                text: String.fromCodePoint(field.glyph)
                color: AppTheme.muted
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 15
            }
            Controls.TextArea {
                id: input
                objectName: field.objectName + "Input"
                x: page.persian ? 8 : 36
                width: parent.width - 44
                height: parent.height
                wrapMode: field.lines > 1 ? TextEdit.Wrap : TextEdit.NoWrap
                verticalAlignment: field.lines > 1 ? TextEdit.AlignTop : TextEdit.AlignVCenter
                inputMethodHints: field.hints
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                enabled: !vm.saving
                background: null
                onTextChanged: field.edited(text)
                Keys.onReturnPressed: (event) => { event.accepted = field.lines === 1 }
            }
        }
        Text {
            objectName: field.objectName + "Problem"
            visible: field.problem !== ""
            width: parent.width
            text: field.problem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.danger
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }

    Item {
        id: content
        anchors.fill: parent

        Flickable {
            id: flick
            objectName: "editProfileBody"
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + appBar.height + 40
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ZvScrollBehavior.enabled: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {}

            Column {
                id: column
                y: appBar.height + 12
                width: Math.min(flick.width - 32, 560)
                x: (flick.width - width) / 2
                spacing: 14

                Controls.AbstractButton {
                    id: bannerArea
                    objectName: "editBanner"
                    width: parent.width
                    height: 150
                    enabled: !vm.saving
                    onClicked: vm.startPickBanner()
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    Rectangle {
                        anchors.fill: parent
                        radius: 16
                        visible: vm.bannerUrl === ""
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: Qt.rgba(0.12, 0.34, 0.96, 0.45) }
                            GradientStop { position: 1; color: "#202027" }
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 16
                        visible: vm.bannerUrl !== "" && bannerImage.failed
                        color: AppTheme.dark.dialogSurface
                    }
                    ZvRoundedImage {
                        id: bannerImage
                        objectName: "editBannerImage"
                        anchors.fill: parent
                        radius: 16
                        url: vm.bannerUrl
                    }
                    Rectangle { anchors.fill: parent; radius: 16; color: Qt.rgba(0, 0, 0, 0.35) }
                    Column {
                        anchors.centerIn: parent
                        spacing: 6
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: String.fromCodePoint(0xF03E) // image
                            color: "white"
                            font.family: AppTheme.iconFamily
                            font.weight: AppTheme.iconWeight
                            font.pixelSize: 22
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: S.changeBanner
                            color: "white"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                    }
                }

                Controls.AbstractButton {
                    objectName: "editAvatar"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: avatar.outerSize
                    height: avatar.outerSize
                    enabled: !vm.saving
                    onClicked: vm.startPickAvatar()
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    UserAvatar {
                        id: avatar
                        radius: 48
                        name: vm.avatarName
                        imageUrl: vm.avatarUrl
                    }
                    Rectangle {
                        x: page.persian ? 4 : parent.width - width - 4
                        y: parent.height - height - 2
                        width: 28; height: 28; radius: 14
                        color: AppTheme.brand
                        border.width: 2
                        border.color: AppTheme.background
                        Text {
                            anchors.centerIn: parent
                            text: String.fromCodePoint(0xF030) // camera
                            color: "white"
                            font.family: AppTheme.iconFamily
                            font.weight: AppTheme.iconWeight
                            font.pixelSize: 12
                        }
                    }
                }
                // The same as a click on the avatar above it.
                ZvTextButton {
                    objectName: "editChangePhoto"
                    anchors.horizontalCenter: parent.horizontalCenter
                    enabled: !vm.saving
                    text: S.changePhoto
                    font.family: AppTheme.fontFamily
                    onClicked: vm.startPickAvatar()
                }

                Column {
                    objectName: "editUploadProgress"
                    visible: vm.uploading
                    width: parent.width
                    spacing: 6
                    Text {
                        text: S.uploading
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }
                    Controls.ProgressBar {
                        width: parent.width
                        from: 0; to: 1
                        value: vm.uploadProgress
                    }
                }

                Text {
                    objectName: "editError"
                    visible: vm.error !== ""
                    width: parent.width
                    text: vm.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.danger
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }

                GlassPanel {
                    padding: 0
                    width: parent.width
                    height: fields.implicitHeight + 32
                    radius: 20
                    Column {
                        id: fields
                        x: 16; y: 16
                        width: parent.width - 32
                        spacing: 12
                        Field {
                            objectName: "editName"
                            label: S.displayName
                            glyph: 0xF007
                            text: vm.name
                            problem: vm.nameProblem
                            onEdited: (t) => { if (vm.name !== t) vm.name = t }
                        }
                        Field {
                            objectName: "editEmail"
                            label: S.email
                            glyph: 0xF0E0
                            hints: Qt.ImhEmailCharactersOnly
                            text: vm.email
                            problem: vm.emailProblem
                            onEdited: (t) => { if (vm.email !== t) vm.email = t }
                        }
                        Field {
                            objectName: "editPhone"
                            label: S.phone
                            glyph: 0xF095
                            hints: Qt.ImhDialableCharactersOnly
                            text: vm.phone
                            problem: vm.phoneProblem
                            onEdited: (t) => { if (vm.phone !== t) vm.phone = t }
                        }
                        Field {
                            objectName: "editBio"
                            label: S.bio
                            glyph: 0xF15C
                            lines: 3
                            text: vm.bio
                            problem: vm.bioProblem
                            onEdited: (t) => { if (vm.bio !== t) vm.bio = t }
                        }
                        Field {
                            objectName: "editDonate"
                            label: S.donateLink
                            glyph: 0xF0C1
                            hints: Qt.ImhUrlCharactersOnly
                            text: vm.donate
                            problem: vm.donateProblem
                            onEdited: (t) => { if (vm.donate !== t) vm.donate = t }
                        }
                    }
                }

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: vm.username !== "" ? "@" + vm.username : ""
                    textFormat: Text.PlainText
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
            }
        }
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: content
        stackIndex: page.stackIndex
        automaticallyImplyLeading: false
        title: Row {
            spacing: 6
            ZvIconButton {
                objectName: "editBack"
                anchors.verticalCenter: parent.verticalCenter
                glyph: String.fromCodePoint(page.persian ? 0xF061 : 0xF060)
                onClicked: page.leave()
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: page.persian ? "ویرایش پروفایل" : "Edit profile"
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
            }
        }
        actions: [
            ZvTextButton {
                objectName: "editSave"
                enabled: !vm.saving
                text: vm.saving ? "…" : S.save
                onClicked: vm.startSave()
            }
        ]
    }

    Controls.Dialog {
        id: discardDialog
        objectName: "discardDialog"
        anchors.centerIn: parent
        modal: true
        width: Math.min(page.width - 48, 360)
        padding: 20
        background: Rectangle { radius: 18; color: AppTheme.dialogSurface }
        contentItem: Column {
            width: discardDialog.availableWidth
            spacing: 10
            Text {
                width: parent.width
                text: S.discardChangesTitle
                color: AppTheme.text
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 17
                font.weight: Font.Bold
            }
            Text {
                width: parent.width
                text: S.discardChangesBody
                color: AppTheme.muted
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            Row {
                spacing: 8
                layoutDirection: page.persian ? Qt.RightToLeft : Qt.LeftToRight
                ZvTextButton {
                    objectName: "discardKeep"
                    text: S.keepEditing
                    onClicked: discardDialog.close()
                }
                ZvTextButton {
                    objectName: "discardConfirm"
                    text: S.discard
                    onClicked: {
                        discardDialog.close()
                        Navigator.close(page)
                    }
                }
            }
        }
    }

    ZvTopSnackBar { id: snack; anchors.fill: parent; z: 1000 }
}
