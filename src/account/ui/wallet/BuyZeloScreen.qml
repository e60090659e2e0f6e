pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Account
// The Zelo shop: the balance, the packages on sale as a grid of cards, and a package's purchase
// through the payment page. Pulling the list down loads it again.
Item {
    id: page
    objectName: "buyZeloScreen"

    readonly property alias model: vm
    readonly property int stackIndex: Controls.StackView.index
    readonly property color amber: AppTheme.amber
    readonly property color green: AppTheme.positive
    readonly property color blue: AppTheme.dark.accent
    // The navigator's notices (a purchase's outcome) show under the balance, which they tell of.
    readonly property real noticeInset: flick.y + column.y + balancePanel.y + balancePanel.height - flick.contentY

    BuyZeloScreenModel { id: vm }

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

    component Bolt: Text {
        text: String.fromCodePoint(0xF0E7) // bolt
        textFormat: Text.PlainText
        color: page.amber
        font.family: AppTheme.iconFamily
        font.weight: AppTheme.iconWeight
        font.pixelSize: 18
    }

    // One package: tapping it, Enter on it or its button buys it.
    component PackageCard: Controls.AbstractButton {
        id: card
        required property var modelData
        required property int index
        readonly property bool narrow: width < 160

        objectName: "zeloPackage" + index
        enabled: vm.canBuy
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: modelData.accessibleName
        onClicked: vm.startBuy(index)
        Keys.onReturnPressed: if (enabled) vm.startBuy(index)
        Keys.onEnterPressed: if (enabled) vm.startBuy(index)
        onActiveFocusChanged: if (activeFocus) page.reveal(card)

        implicitHeight: cardColumn.implicitHeight + 16 + buyButton.height + 28
        padding: 0

        background: GlassPanel {
            radius: 18
            padding: 0
            opacity: card.enabled ? 1 : 0.6
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: AppTheme.text
                opacity: card.down ? 0.08 : card.hovered ? 0.04 : 0
            }
            // The card's edge, which the light glass alone barely draws.
            Rectangle {
                objectName: "zeloPackageEdge"
                anchors.fill: parent
                radius: 18
                color: "transparent"
                border.width: 1
                border.color: AppTheme.divider
            }
            ZvFocusRing { shown: card.visualFocus; radius: 18 }
        }

        contentItem: Item {
            Column {
                id: cardColumn
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 6

                Item {
                    width: parent.width
                    height: Math.max(bolt.implicitHeight, pill.height)
                    Bolt {
                        id: bolt
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Rectangle {
                        id: pill
                        objectName: "zeloDiscount"
                        visible: card.modelData.discountText !== ""
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: pillText.implicitWidth + 14
                        height: 22
                        radius: 11
                        color: Qt.rgba(page.green.r, page.green.g, page.green.b, 0.18)
                        Text {
                            id: pillText
                            anchors.centerIn: parent
                            text: card.modelData.discountText
                            textFormat: Text.PlainText
                            color: page.green
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.Bold
                        }
                    }
                }
                Text {
                    objectName: "zeloAmount"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: card.modelData.amountText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 28
                    font.weight: Font.Black
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: S.zeloWord
                    textFormat: Text.PlainText
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }
                Text {
                    objectName: "zeloPrice"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: card.modelData.priceText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: page.blue
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "zeloDetail"
                    visible: card.modelData.detailText !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: card.modelData.detailText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }
            // At the card's foot, so the buttons of a row line up. Drawn only: the card takes the
            // click and the keyboard, so the card and its button buy alike.
            Rectangle {
                id: buyButton
                objectName: "zeloBuy"
                property alias text: buyLabel.text
                x: 14
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 14
                width: parent.width - 28
                height: AppTheme.metrics.buttonMinHeight
                radius: height / 2
                color: AppTheme.filledButton
                opacity: card.enabled ? 1 : 0.38
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    color: AppTheme.filledButtonText
                    opacity: card.down ? 0.16 : card.hovered ? 0.08 : 0
                }
                Text {
                    id: buyLabel
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    text: card.narrow ? S.buy : S.buyZelo
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppTheme.filledButtonText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.metrics.buttonLabelSize - (card.narrow ? 2 : 0)
                    font.weight: AppTheme.metrics.buttonLabelWeight
                }
            }
        }
    }

    Item {
        id: content
        anchors.fill: parent

        ZvSkeletonCards {
            objectName: "buyZeloSkeleton"
            anchors.fill: parent
            anchors.topMargin: appBar.height
            count: 4
            visible: vm.loading
        }

        Flickable {
            id: flick
            objectName: "buyZeloBody"
            visible: !vm.loading
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + appBar.height + 40
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            ZvScrollBehavior.enabled: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {}
            readonly property real pulled: Math.max(0, -contentY)
            onDragEnded: if (pulled >= 80) vm.startLoad()

            Column {
                id: column
                y: appBar.height + 12
                width: Math.min(flick.width - 32, 640)
                x: (flick.width - width) / 2
                spacing: 14

                GlassPanel {
                    id: balancePanel
                    objectName: "zeloBalancePanel"
                    width: parent.width
                    height: 84
                    radius: 20
                    padding: 0
                    Rectangle {
                        id: tile
                        objectName: "zeloBalanceTile"
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 48
                        height: 48
                        radius: 14
                        color: Qt.rgba(page.amber.r, page.amber.g, page.amber.b, 0.16)
                        Bolt { anchors.centerIn: parent; font.pixelSize: 22 }
                    }
                    Column {
                        anchors.left: tile.right
                        anchors.leftMargin: 14
                        anchors.right: balanceRetry.visible ? balanceRetry.left : parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: S.zeloBalance
                            textFormat: Text.PlainText
                            color: AppTheme.muted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                        }
                        Text {
                            objectName: "zeloBalanceText"
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: vm.balanceText
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 24
                            font.weight: Font.Bold
                        }
                    }
                    // The balance could not be read: shown as unknown, with a way to ask again.
                    ZvIconButton {
                        id: balanceRetry
                        objectName: "zeloBalanceRetry"
                        visible: vm.balanceFailed
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: ZvGlyphs.rotateRight
                        onClicked: vm.startLoad()
                        Accessible.name: S.retry
                        Controls.ToolTip.text: S.retry
                        Controls.ToolTip.visible: hovered
                        Controls.ToolTip.delay: 600
                    }
                }

                Text {
                    objectName: "buyZeloError"
                    visible: vm.errorText !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: vm.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.danger
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }

                Grid {
                    id: grid
                    objectName: "zeloPackages"
                    width: parent.width
                    columns: 2
                    rowSpacing: 12
                    columnSpacing: 12
                    // Every card as tall as the tallest, so the rows line up.
                    readonly property real tallest: {
                        let most = 0
                        for (let i = 0; i < cards.count; ++i) {
                            const card = cards.itemAt(i)
                            if (card)
                                most = Math.max(most, card.implicitHeight)
                        }
                        return most
                    }
                    Repeater {
                        id: cards
                        model: vm.cardRows
                        PackageCard {
                            width: (grid.width - 12) / 2
                            height: Math.max(implicitHeight, grid.tallest)
                        }
                    }
                }

                Text {
                    objectName: "buyZeloNote"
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
        titleText: S.buyZelo
    }
}
