pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Account
// The site membership: the viewer's active plan, one card per plan with its perks and price, and the
// selected plan's purchase through the payment page.
Item {
    id: page
    objectName: "zeloMembershipScreen"

    readonly property alias model: vm
    readonly property int stackIndex: Controls.StackView.index
    readonly property color gold: "#C9A227"
    readonly property color blue: AppTheme.dark.accent
    readonly property color green: AppTheme.positive
    readonly property color pillBlue: AppTheme.brand

    ZeloMembershipScreenModel { id: vm }

    focus: true
    Keys.onEscapePressed: Navigator.back()
    Keys.onBackPressed: Navigator.back()
    Component.onCompleted: forceActiveFocus()

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    // Scrolls the list so that `item` (a card taking the keyboard's focus) shows whole.
    function reveal(item) {
        const top = item.mapToItem(column, 0, 0).y + column.y
        const bottom = top + item.height
        if (top - appBar.height < flick.contentY)
            flick.contentY = Math.max(0, top - appBar.height - 12)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, bottom - flick.height + 12)
    }

    component Glyph: Text {
        textFormat: Text.PlainText
        font.family: AppTheme.iconFamily
        font.weight: AppTheme.iconWeight
    }

    // One plan: a tap, Enter or Space selects it.
    component PlanCard: Controls.AbstractButton {
        id: card
        required property var modelData
        required property int index
        readonly property color accent: modelData.ultra ? page.gold : page.blue

        objectName: "membershipPlan_" + modelData.slug
        enabled: !vm.buying
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: modelData.name + ", " + modelData.priceText
        Accessible.checkable: true
        Accessible.checked: modelData.selected
        onClicked: vm.select(modelData.slug)
        Keys.onReturnPressed: if (enabled) vm.select(modelData.slug)
        Keys.onEnterPressed: if (enabled) vm.select(modelData.slug)
        onActiveFocusChanged: if (activeFocus) page.reveal(card)

        implicitHeight: cardColumn.implicitHeight + 36
        padding: 0

        background: GlassPanel {
            radius: 20
            padding: 0
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: AppTheme.text
                opacity: card.down ? 0.08 : card.hovered ? 0.04 : 0
            }
            Rectangle {
                objectName: "planBorder"
                anchors.fill: parent
                radius: 20
                color: "transparent"
                border.width: 2
                border.color: card.accent
                opacity: card.modelData.selected ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180 } }
            }
            ZvFocusRing { shown: card.visualFocus; radius: 20 }
        }

        contentItem: Item {
            Column {
                id: cardColumn
                x: 18
                y: 18
                width: parent.width - 36
                spacing: 10

                Item {
                    width: parent.width
                    height: Math.max(planName.implicitHeight, 26)
                    Glyph {
                        id: planMark
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.modelData.ultra ? ZvGlyphs.award : ZvGlyphs.gem
                        color: card.accent
                        font.pixelSize: 20
                    }
                    Text {
                        id: planName
                        objectName: "planName"
                        anchors.left: planMark.right
                        anchors.leftMargin: 10
                        anchors.right: selectedMark.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignLeft
                        text: card.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: card.modelData.ultra ? card.accent : AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 20
                        font.weight: Font.Bold
                    }
                    Glyph {
                        id: selectedMark
                        objectName: "planSelectedMark"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.modelData.selected
                        text: String.fromCodePoint(0xF058) // circle-check
                        color: card.accent
                        font.pixelSize: 20
                    }
                }

                Column {
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: card.modelData.perks
                        Row {
                            id: perk
                            required property var modelData
                            objectName: "planPerk"
                            width: parent ? parent.width : 0
                            spacing: 8
                            opacity: modelData.included ? 1 : 0.55
                            Glyph {
                                width: 16
                                horizontalAlignment: Text.AlignHCenter
                                anchors.verticalCenter: parent.verticalCenter
                                text: perk.modelData.included ? ZvGlyphs.check : String.fromCodePoint(0xF068) // minus
                                color: perk.modelData.included ? page.green : AppTheme.muted
                                font.pixelSize: 13
                            }
                            Text {
                                width: parent.width - 24
                                horizontalAlignment: Text.AlignLeft
                                text: perk.modelData.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: perk.modelData.included ? AppTheme.text : AppTheme.muted
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 14
                                font.strikeout: !perk.modelData.included
                            }
                        }
                    }
                }

                Column {
                    width: parent.width
                    spacing: 2
                    topPadding: 4
                    Text {
                        objectName: "planPrice"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: card.modelData.priceText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: card.accent
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 24
                        font.weight: Font.Black
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: S.perMonth
                        textFormat: Text.PlainText
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                    }
                    Text {
                        objectName: "planVat"
                        visible: card.modelData.vatText !== ""
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: card.modelData.vatText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                    }
                }
            }
        }
    }

    Item {
        id: content
        anchors.fill: parent

        ZvSkeletonCards {
            objectName: "membershipSkeleton"
            anchors.fill: parent
            anchors.topMargin: appBar.height
            count: 5
            visible: vm.loading
        }

        ZvNetworkErrorView {
            objectName: "membershipError"
            anchors.fill: parent
            anchors.topMargin: appBar.height
            visible: !vm.loading && vm.hasError
            error: vm.error
            onRetry: vm.startLoad()
        }

        Flickable {
            id: flick
            objectName: "membershipBody"
            visible: !vm.loading && !vm.hasError
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + appBar.height + 40
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            ZvScrollBehavior.enabled: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {}

            Column {
                id: column
                y: appBar.height + 12
                width: Math.min(flick.width - 32, 640)
                x: (flick.width - width) / 2
                spacing: 14

                GlassPanel {
                    objectName: "membershipHero"
                    width: parent.width
                    height: heroColumn.implicitHeight + 40
                    radius: 22
                    padding: 0
                    Column {
                        id: heroColumn
                        x: 20
                        y: 20
                        width: parent.width - 40
                        spacing: 8
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: S.zeloMembershipHero
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 24
                            font.weight: Font.Bold
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: S.zeloMembershipSub
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.muted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                        }
                        Item {
                            visible: vm.activeText !== ""
                            width: parent.width
                            height: pill.height + 4
                            Rectangle {
                                id: pill
                                objectName: "membershipActivePill"
                                anchors.left: parent.left
                                anchors.bottom: parent.bottom
                                width: Math.min(parent.width, pillText.implicitWidth + 24)
                                height: 28
                                radius: 14
                                color: page.pillBlue
                                Text {
                                    id: pillText
                                    anchors.fill: parent
                                    anchors.leftMargin: 12
                                    anchors.rightMargin: 12
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    text: vm.activeText
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: "white"
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 13
                                    font.weight: Font.Bold
                                }
                            }
                        }
                    }
                }

                Repeater {
                    model: vm.cardRows
                    PlanCard { width: column.width }
                }

                ZvFilledButton {
                    id: buyButton
                    objectName: "membershipBuy"
                    width: parent.width
                    text: vm.buying ? "" : S.buyMembership
                    enabled: vm.canBuy
                    onClicked: vm.startBuy()
                    Accessible.name: S.buyMembership
                    ZvSpinner {
                        objectName: "membershipBuying"
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        visible: vm.buying
                        running: visible
                        light: true
                    }
                }

                Text {
                    objectName: "membershipNote"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: S.paymentInAppNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }
        }
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: content
        stackIndex: page.stackIndex
        titleText: S.zeloMembership
    }
}
