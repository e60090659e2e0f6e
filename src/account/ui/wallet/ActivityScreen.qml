pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Shapes
import Zelvane.Core
import Zelvane.Design
import Zelvane.Account
// The wallet at a glance: the balance and the Zelo spent so far, the viewer's subscriptions and the
// recent transactions. Signed out, the sign-in button; a failed read, the error with a retry.
Item {
    id: page
    objectName: "activityScreen"

    readonly property alias model: vm
    readonly property int stackIndex: Controls.StackView.index
    readonly property color amber: AppTheme.amber

    ActivityScreenModel { id: vm }

    // Back on top (from a channel's profile, the shop, the sign-in page): the wallet is read again.
    property bool shownOnce: false
    NavigatorPage.onIsTopChanged: {
        if (!NavigatorPage.isTop)
            return
        if (shownOnce)
            vm.startRefresh()
        shownOnce = true
    }

    focus: true
    Keys.onEscapePressed: Navigator.back()
    Keys.onBackPressed: Navigator.back()
    Component.onCompleted: forceActiveFocus()

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    // Scrolls the list so that `item` (a row taking the keyboard's focus) shows whole.
    function reveal(item) {
        const top = item.mapToItem(column, 0, 0).y + column.y
        const bottom = top + item.height
        if (top - appBar.height < flick.contentY)
            flick.contentY = Math.max(0, top - appBar.height - 12)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, bottom - flick.height + 12)
    }

    component Heading: Text {
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 17
        font.weight: Font.Black
    }

    component Empty: Text {
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
    }

    // One half of the balance card: a small label over a large number.
    component Figure: Column {
        property string label: ""
        property string value: ""
        property color ink: AppTheme.text
        property string valueName: ""
        spacing: 4
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: parent.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
        Text {
            objectName: parent.valueName
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: parent.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: parent.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 26
            font.weight: Font.Bold
        }
    }

    // A list row: a leading badge, a title over a subtitle and, at the end, an optional amount.
    component ActivityRow: Controls.AbstractButton {
        id: row
        property string title: ""
        property string subtitle: ""
        property string amount: ""
        property color amountInk: AppTheme.text
        property bool leads: false
        default property alias badge: badgeSlot.data

        width: parent.width
        implicitHeight: Math.max(52, texts.implicitHeight + 20)
        hoverEnabled: leads
        focusPolicy: leads ? Qt.StrongFocus : Qt.NoFocus
        Keys.onReturnPressed: if (leads) clicked()
        Keys.onEnterPressed: if (leads) clicked()
        onActiveFocusChanged: if (activeFocus) page.reveal(row)
        background: Rectangle {
            radius: 14
            color: row.down ? Qt.rgba(AppTheme.neutral.r, AppTheme.neutral.g, AppTheme.neutral.b, 0.14)
                 : row.hovered ? Qt.rgba(AppTheme.neutral.r, AppTheme.neutral.g, AppTheme.neutral.b, 0.07) : "transparent"
            ZvFocusRing { shown: row.visualFocus; gap: 0; radius: 14 }
        }
        contentItem: Item {
            Item {
                id: badgeSlot
                objectName: "rowBadge"
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
            }
            Column {
                id: texts
                anchors.left: badgeSlot.right
                anchors.leftMargin: 12
                anchors.right: amountText.visible ? amountText.left : parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "rowTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "rowSubtitle"
                    visible: row.subtitle !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: row.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }
            Text {
                id: amountText
                objectName: "rowAmount"
                visible: row.amount !== ""
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: row.amount
                textFormat: Text.PlainText
                color: row.amountInk
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Black
            }
        }
        padding: 0
    }

    Item {
        id: content
        anchors.fill: parent

        ZvSkeletonCards {
            objectName: "activitySkeleton"
            anchors.fill: parent
            anchors.topMargin: appBar.height
            count: 6
            visible: vm.loading
        }

        ZvFilledButton {
            objectName: "activitySignIn"
            visible: !vm.loading && vm.needsSignIn
            anchors.centerIn: parent
            text: S.signIn
            onClicked: vm.startSignIn()
        }

        ZvNetworkErrorView {
            objectName: "activityError"
            anchors.fill: parent
            anchors.topMargin: appBar.height
            visible: !vm.loading && vm.hasError
            error: vm.error
            onRetry: vm.startLoad()
        }

        Flickable {
            id: flick
            objectName: "activityBody"
            visible: vm.hasPayload
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + appBar.height + 40
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            ZvScrollBehavior.enabled: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {}
            readonly property real pulled: Math.max(0, -contentY)
            onDragEnded: if (pulled >= 80) vm.startRefresh()

            Column {
                id: column
                y: appBar.height + 12
                width: Math.min(flick.width - 32, 640)
                x: (flick.width - width) / 2
                spacing: 12

                // The balance card: a diagonal amber-to-blue tint under two figures.
                Item {
                    objectName: "activityBalanceCard"
                    width: parent.width
                    height: 96
                    Shape {
                        id: tintShape
                        anchors.fill: parent
                        layer.enabled: true
                        layer.samples: 4
                        ShapePath {
                            id: tint
                            readonly property real w: tintShape.width
                            readonly property real h: tintShape.height
                            readonly property real r: 18
                            strokeColor: AppTheme.divider
                            strokeWidth: 1
                            fillGradient: LinearGradient {
                                x1: 0; y1: 0
                                x2: tint.w; y2: tint.h
                                GradientStop { position: 0; color: Qt.rgba(1, 0.69, 0.125, 0.18) }
                                GradientStop { position: 1; color: Qt.rgba(0.32, 0.5, 1, 0.14) }
                            }
                            startX: tint.r; startY: 0.5
                            PathLine { x: tint.w - tint.r; y: 0.5 }
                            PathArc { x: tint.w - 0.5; y: tint.r; radiusX: tint.r - 0.5; radiusY: tint.r - 0.5 }
                            PathLine { x: tint.w - 0.5; y: tint.h - tint.r }
                            PathArc { x: tint.w - tint.r; y: tint.h - 0.5; radiusX: tint.r - 0.5; radiusY: tint.r - 0.5 }
                            PathLine { x: tint.r; y: tint.h - 0.5 }
                            PathArc { x: 0.5; y: tint.h - tint.r; radiusX: tint.r - 0.5; radiusY: tint.r - 0.5 }
                            PathLine { x: 0.5; y: tint.r }
                            PathArc { x: tint.r; y: 0.5; radiusX: tint.r - 0.5; radiusY: tint.r - 0.5 }
                        }
                    }
                    Figure {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width / 2 - 24
                        label: S.zeloBalance
                        value: vm.balanceText
                        ink: page.amber
                        valueName: "activityBalance"
                    }
                    Figure {
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width / 2 - 24
                        label: S.zeloLifetimeSpent
                        value: vm.lifetimeText
                        valueName: "activityLifetime"
                    }
                }

                Item { width: 1; height: 4 }
                Heading { text: S.mySubscriptions }
                Empty {
                    objectName: "activityNoSubscriptions"
                    visible: vm.subscriptions.length === 0
                    text: S.noSubscriptions
                }
                Column {
                    objectName: "activitySubscriptions"
                    visible: vm.subscriptions.length > 0
                    width: parent.width
                    Repeater {
                        model: vm.subscriptions
                        ActivityRow {
                            id: subRow
                            required property var modelData
                            required property int index
                            objectName: "activitySubscription" + index
                            title: modelData.title
                            subtitle: modelData.subtitle
                            leads: modelData.username !== ""
                            onClicked: if (leads) Navigator.open(Routes.UserProfile, { username: modelData.username })
                            UserAvatar {
                                anchors.centerIn: parent
                                radius: 20
                                imageUrl: subRow.modelData.avatarUrl
                                name: subRow.modelData.title
                            }
                        }
                    }
                }

                Item { width: 1; height: 4 }
                Heading { text: S.recentTransactions }
                Empty {
                    objectName: "activityNoTransactions"
                    visible: vm.transactions.length === 0
                    text: S.noTransactions
                }
                Column {
                    objectName: "activityTransactions"
                    visible: vm.transactions.length > 0
                    width: parent.width
                    Repeater {
                        model: vm.transactions
                        ActivityRow {
                            required property var modelData
                            required property int index
                            objectName: "activityTransaction" + index
                            title: modelData.title
                            subtitle: modelData.subtitle
                            amount: modelData.amountText
                            amountInk: modelData.amountColor
                            Rectangle {
                                anchors.centerIn: parent
                                width: 36
                                height: 36
                                radius: 18
                                color: Qt.rgba(page.amber.r, page.amber.g, page.amber.b, 0.18)
                                Text {
                                    anchors.centerIn: parent
                                    text: String.fromCodePoint(0xF0E7) // bolt
                                    color: page.amber
                                    font.family: AppTheme.iconFamily
                                    font.weight: AppTheme.iconWeight
                                    font.pixelSize: 16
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
        stackIndex: page.stackIndex
        titleText: S.activity
        actions: [
            ZvIconButton {
                objectName: "activityRefresh"
                glyph: ZvGlyphs.rotateRight
                enabled: !vm.loading && !vm.refreshing
                opacity: enabled ? 1 : 0.5
                onClicked: vm.startRefresh()
                Accessible.name: S.refresh
                Controls.ToolTip.text: S.refresh
                Controls.ToolTip.visible: hovered
                Controls.ToolTip.delay: 600
            }
        ]
    }
}
