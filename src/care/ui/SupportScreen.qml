pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Care
// The support page: the assistant (one question at a time, this visit only), the user's tickets, a
// sheet to open a new one, and each ticket's thread. Signed out, a sign-in prompt.
Item {
    id: page
    objectName: "supportScreen"

    readonly property alias model: vm
    readonly property int stackIndex: Controls.StackView.index
    readonly property bool signedIn: vm.signedIn
    property bool shownOnce: false

    SupportScreenModel {
        id: vm
        onSnack: (text) => snack.show(text, appBar.height)
        onLoginRequired: Navigator.open(Routes.SignIn, { from: "support" })
        // Only a ticket the service took closes the sheet; a failed one stays there as it was typed.
        onCreated: sheet.close()
    }

    // Back from a thread or from the sign-in page: the list loads again.
    NavigatorPage.onIsTopChanged: {
        if (!NavigatorPage.isTop)
            return
        if (shownOnce)
            vm.startReload()
        shownOnce = true
    }

    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: sheet.opened ? sheet.close() : Navigator.back()
    Keys.onBackPressed: Navigator.back()

    function ask() {
        if (vm.startAsk(question.text))
            question.text = ""
    }
    function openCreate() {
        if (!vm.mayCreate())
            return
        sheet.category = "other"
        // The box shows the chosen key: its binding can't find the value before its model is there.
        categoryBox.currentIndex = Math.max(0, categoryBox.indexOfValue(sheet.category))
        subjectField.text = ""
        messageField.text = ""
        sheet.open()
    }

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    Item {
        id: content
        anchors.fill: parent

        Column {
            objectName: "supportSignedOut"
            visible: !page.signedIn
            anchors.centerIn: parent
            spacing: 14
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: String.fromCodePoint(0xF590)
                color: AppTheme.muted
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 48
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: S.supportSignIn
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 17
                font.weight: Font.Bold
            }
            ZvFilledButton {
                objectName: "supportSignIn"
                anchors.horizontalCenter: parent.horizontalCenter
                text: S.signIn
                onClicked: Navigator.open(Routes.SignIn, { from: "support" })
            }
        }

        Flickable {
            id: flick
            objectName: "supportList"
            visible: page.signedIn
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + appBar.height + 40
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            ZvScrollBehavior.enabled: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {}
            onDragEnded: if (-contentY >= 80) vm.startReload()

            Column {
                id: column
                y: appBar.height + 12
                width: Math.min(flick.width - 32, 620)
                x: (flick.width - width) / 2
                spacing: 14

                GlassPanel {
                    padding: 0
                    objectName: "supportAssistant"
                    width: parent.width
                    height: assistant.implicitHeight + 28
                    radius: 20
                    Column {
                        id: assistant
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 10
                        Text {
                            text: S.supportAssistant
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 16
                            font.weight: Font.Black
                        }
                        Text {
                            width: parent.width
                            text: S.supportAssistantHint
                            wrapMode: Text.Wrap
                            color: AppTheme.muted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                        }
                        Repeater {
                            objectName: "supportBubbles"
                            model: vm.bubbles
                            SupportBubble {
                                required property var modelData
                                width: assistant.width
                                markup: modelData.markup
                                own: modelData.fromUser
                                maxWidth: 320
                            }
                        }
                        Row {
                            width: parent.width
                            spacing: 8
                            Controls.TextField {
                                id: question
                                objectName: "supportQuestion"
                                width: parent.width - send.width - 8
                                height: 42
                                placeholderText: S.questionHint
                                color: AppTheme.text
                                placeholderTextColor: AppTheme.muted
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 14
                                background: Rectangle { radius: 12; color: AppTheme.inputFill }
                                onAccepted: page.ask()
                            }
                            ZvIconButton {
                                id: send
                                objectName: "supportAsk"
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: String.fromCodePoint(0xF1D8) // paper-plane
                                foreground: AppTheme.accent
                                onClicked: page.ask()
                            }
                        }
                    }
                }

                Item {
                    width: parent.width
                    height: 36
                    Text {
                        objectName: "supportMyTickets"
                        anchors.left: parent.left
                        anchors.right: newInline.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        text: S.myTickets
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.Black
                    }
                    ZvTextButton {
                        id: newInline
                        objectName: "supportNewInline"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: S.newTicket
                        onClicked: page.openCreate()
                    }
                }

                ZvSkeletonSearchList {
                    visible: vm.loading
                    width: parent.width
                    height: 4 * 64
                }
                Text {
                    objectName: "supportError"
                    visible: !vm.loading && vm.error !== ""
                    width: parent.width
                    text: vm.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.danger
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
                Text {
                    objectName: "supportEmpty"
                    visible: !vm.loading && vm.error === "" && vm.tickets.length === 0
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: S.noTicketsYet
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
                Repeater {
                    objectName: "supportTickets"
                    model: !vm.loading && vm.error === "" ? vm.tickets : []
                    GlassPanel {
                        padding: 0
                        id: ticketRow
                        required property var modelData
                        objectName: "supportTicket" + modelData.id
                        width: column.width
                        height: 64
                        radius: 20
                        Controls.ItemDelegate {
                            anchors.fill: parent
                            background: null
                            onClicked: Navigator.open(Routes.SupportThread, { ticket: ticketRow.modelData })
                            contentItem: Item {
                                Column {
                                    anchors.left: parent.left
                                    anchors.leftMargin: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 48
                                    spacing: 2
                                    Text {
                                        objectName: "supportTicketSubject"
                                        width: parent.width
                                        text: ticketRow.modelData.subject
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        color: AppTheme.text
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: 15
                                        font.weight: Font.DemiBold
                                    }
                                    Text {
                                        width: parent.width
                                        text: ticketRow.modelData.subtitle
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        color: AppTheme.muted
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: 12
                                    }
                                }
                                Text {
                                    objectName: "supportTicketChevron"
                                    anchors.right: parent.right
                                    anchors.rightMargin: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: String.fromCodePoint(page.LayoutMirroring.enabled ? 0xF053 : 0xF054)
                                    color: AppTheme.muted
                                    font.family: AppTheme.iconFamily
                                    font.weight: AppTheme.iconWeight
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: content
        titleText: S.support
        stackIndex: page.stackIndex
        actions: [
            ZvIconButton {
                objectName: "supportNewTicket"
                glyph: String.fromCodePoint(0xF4AD) // comment-medical
                onClicked: page.openCreate()
                Controls.ToolTip.visible: hovered
                Controls.ToolTip.text: S.newTicketTitle
            }
        ]
    }

    // The new-ticket sheet: it rises from the bottom; only Submit creates a ticket.
    Controls.Popup {
        id: sheet
        objectName: "newTicketSheet"
        property string category: "other"
        parent: page
        modal: true
        width: Math.min(page.width, 560)
        x: (page.width - width) / 2
        y: page.height - height
        padding: 0
        // Opaque beneath the glass where it can't blur.
        background: ZvGlassBacking { surface: sheet.contentItem as GlassSurface }
        enter: Transition { NumberAnimation { property: "y"; from: page.height; to: page.height - sheet.height; duration: 180 } }
        contentItem: GlassPanel {
            padding: 0
            implicitHeight: sheetColumn.implicitHeight + 36
            radius: 22
            // The sheet lies in the window's overlay, outside the page: it takes the reading direction itself.
            LayoutMirroring.enabled: S.isPersian
            LayoutMirroring.childrenInherit: true
            Column {
                id: sheetColumn
                x: 18; y: 18
                width: parent.width - 36
                spacing: 12
                Text {
                    objectName: "newTicketHeading"
                    width: parent.width
                    text: S.newTicketTitle
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 17
                    font.weight: Font.Black
                }
                Text {
                    width: parent.width
                    text: S.category
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
                Controls.ComboBox {
                    id: categoryBox
                    objectName: "newTicketCategory"
                    width: parent.width
                    model: vm.categories()
                    textRole: "label"
                    valueRole: "key"
                    currentIndex: Math.max(0, indexOfValue(sheet.category))
                    onActivated: sheet.category = currentValue
                    font.family: AppTheme.fontFamily
                    palette.buttonText: AppTheme.text
                    palette.button: AppTheme.inputFill
                }
                Controls.TextField {
                    id: subjectField
                    objectName: "newTicketSubject"
                    width: parent.width
                    placeholderText: S.subject
                    color: AppTheme.text
                    placeholderTextColor: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    background: Rectangle { radius: 12; color: AppTheme.inputFill }
                }
                Controls.TextArea {
                    id: messageField
                    objectName: "newTicketMessage"
                    width: parent.width
                    height: 5 * 20 + 16
                    placeholderText: S.message
                    wrapMode: TextEdit.Wrap
                    color: AppTheme.text
                    placeholderTextColor: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    background: Rectangle { radius: 12; color: AppTheme.inputFill }
                }
                ZvFilledButton {
                    objectName: "newTicketSubmit"
                    width: parent.width
                    text: vm.creating ? "…" : S.submit
                    enabled: !vm.creating
                    onClicked: vm.startCreate(sheet.category, subjectField.text, messageField.text)
                }
            }
        }
    }

    ZvTopSnackBar { id: snack; anchors.fill: parent; z: 1000 }
}
