pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Account
// A subscription to one streamer: the tier tabs, the duration chips, the badge of that length, the
// amount due and the buy button. Answers its opener with true once the subscription is on.
Item {
    id: page
    objectName: "subscribeScreen"

    required property var streamerId
    property string streamerName: ""
    readonly property alias model: vm
    readonly property int stackIndex: Controls.StackView.index
    readonly property color accent: AppTheme.brand
    readonly property color amountBlue: AppTheme.dark.accent
    readonly property color amber: AppTheme.amber

    SubscribeScreenModel {
        id: vm
        streamerId: Number(page.streamerId)
        streamerName: page.streamerName
        onActivated: Navigator.answer(page, true)
        // A payment the status shows, though the payment page did not say so: the page stays (its
        // pill says it), and whenever it closes, its opener hears that the subscription is on.
        onWentThrough: Navigator.answerOnClose(page, true)
    }

    focus: true
    Keys.onEscapePressed: Navigator.back()
    Keys.onBackPressed: Navigator.back()
    Component.onCompleted: forceActiveFocus()

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    // `a` towards `b` by `t` (0 to 1).
    function mix(a, b, t) {
        return Qt.rgba(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t)
    }

    component Label: Text {
        width: parent ? parent.width : implicitWidth
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
    }

    // One tier: its mark over its name.
    component TierTab: Controls.AbstractButton {
        id: tab
        required property var modelData
        objectName: "subTier" + modelData.tier
        readonly property bool selected: modelData.selected
        // How far the marked look has come in: a change of the mark animates, a change of the theme
        // does not.
        property real marked: selected ? 1 : 0
        Behavior on marked { NumberAnimation { duration: 160 } }
        enabled: !vm.buying
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: modelData.name
        onClicked: vm.selectTier(modelData.tier)
        implicitHeight: 72
        background: Rectangle {
            radius: 16
            color: page.mix(Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, tab.hovered ? 0.05 : 0),
                            Qt.rgba(page.accent.r, page.accent.g, page.accent.b, 0.16), tab.marked)
            border.width: tab.selected ? 2 : 1
            border.color: page.mix(AppTheme.divider, page.accent, tab.marked)
            ZvFocusRing { shown: tab.visualFocus; radius: 16 }
        }
        contentItem: Column {
            spacing: 4
            topPadding: 10
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: tab.modelData.mark
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 20
            }
            Text {
                objectName: "subTierName"
                width: parent.width
                leftPadding: 6
                rightPadding: 6
                horizontalAlignment: Text.AlignHCenter
                text: tab.modelData.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: page.mix(AppTheme.text, page.accent, tab.marked)
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }

    // One duration.
    component DurationChip: Controls.AbstractButton {
        id: chip
        required property var modelData
        objectName: "subMonths" + modelData.months
        readonly property bool selected: modelData.selected
        enabled: !vm.buying
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: modelData.label
        onClicked: vm.selectMonths(modelData.months)
        implicitWidth: contentItem.implicitWidth + 28
        implicitHeight: 36
        background: Rectangle {
            radius: height / 2
            color: chip.selected ? page.accent
                                 : Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, chip.hovered ? 0.10 : 0.06)
            border.width: chip.selected ? 0 : 1
            border.color: AppTheme.divider
            ZvFocusRing { shown: chip.visualFocus; radius: height / 2 }
        }
        contentItem: Text {
            text: chip.modelData.label
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: chip.selected ? "white" : AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: chip.selected ? Font.Bold : Font.Normal
        }
    }

    Item {
        id: content
        anchors.fill: parent

        ZvSkeletonCards {
            objectName: "subscribeSkeleton"
            anchors.fill: parent
            anchors.topMargin: appBar.height
            count: 5
            visible: vm.loading
        }

        ZvNetworkErrorView {
            objectName: "subscribeError"
            anchors.fill: parent
            anchors.topMargin: appBar.height
            visible: !vm.loading && vm.hasError
            error: vm.error
            onRetry: vm.startLoad()
        }

        Text {
            objectName: "subscribeNotEnabled"
            visible: vm.notEnabled
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 480)
            horizontalAlignment: Text.AlignHCenter
            text: S.subNotEnabled
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
        }

        Flickable {
            id: flick
            objectName: "subscribeBody"
            visible: !vm.loading && !vm.hasError && !vm.notEnabled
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
                width: Math.min(flick.width - 32, 640)
                x: (flick.width - width) / 2
                spacing: 14

                GlassPanel {
                    objectName: "subStreamerPanel"
                    width: parent.width
                    height: streamerColumn.implicitHeight + 32
                    radius: 20
                    padding: 0
                    Column {
                        id: streamerColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 4
                        Label {
                            objectName: "subStreamerName"
                            text: vm.displayName
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                            font.pixelSize: 22
                            font.weight: Font.Bold
                        }
                        Label {
                            text: S.buySubscription
                            color: AppTheme.muted
                        }
                        Item { width: 1; height: pill.visible ? 6 : 0 }
                        Rectangle {
                            id: pill
                            objectName: "subCurrentPill"
                            visible: vm.subscribedText !== ""
                            width: Math.min(parent.width, pillText.implicitWidth + 24)
                            height: pillText.implicitHeight + 12
                            radius: height / 2
                            color: Qt.rgba(page.accent.r, page.accent.g, page.accent.b, 0.18)
                            Text {
                                id: pillText
                                x: 12
                                y: 6
                                width: parent.width - 24
                                text: vm.subscribedText
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: page.amountBlue
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }

                Label {
                    text: S.subTierLabel
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                Row {
                    id: tabs
                    objectName: "subTierTabs"
                    width: parent.width
                    spacing: 8
                    Repeater {
                        id: tabRepeater
                        model: vm.tierTabs
                        TierTab {
                            width: (tabs.width - tabs.spacing * (tabRepeater.count - 1)) / Math.max(1, tabRepeater.count)
                        }
                    }
                }

                GlassPanel {
                    objectName: "subTierSummary"
                    visible: vm.tierMark !== ""
                    width: parent.width
                    height: 52
                    radius: 16
                    padding: 0
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: vm.tierMark
                            textFormat: Text.PlainText
                            font.pixelSize: 18
                        }
                        Text {
                            objectName: "subTierEmojis"
                            anchors.verticalCenter: parent.verticalCenter
                            text: vm.tierEmojisText
                            textFormat: Text.PlainText
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                        }
                    }
                }

                Label {
                    text: S.duration
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                Flow {
                    objectName: "subDurations"
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: vm.durationChips
                        DurationChip {}
                    }
                }

                GlassPanel {
                    objectName: "subBadgePanel"
                    visible: vm.badgeUrl !== ""
                    width: parent.width
                    height: 72
                    radius: 16
                    padding: 0
                    Item {
                        id: badgeBox
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 40
                        ZvRoundedImage {
                            id: badge
                            objectName: "subBadgeImage"
                            anchors.fill: parent
                            radius: 8
                            url: vm.badgeUrl
                            visible: !failed
                        }
                        Text {
                            anchors.centerIn: parent
                            visible: badge.failed
                            text: ZvGlyphs.star
                            textFormat: Text.PlainText
                            color: page.amber
                            font.family: AppTheme.iconFamily
                            font.weight: AppTheme.iconWeight
                            font.pixelSize: 24
                        }
                    }
                    Column {
                        anchors.left: badgeBox.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Label { text: S.badgePreview; font.weight: Font.DemiBold }
                        Label { objectName: "subBadgeLabel"; text: vm.badgeLabel; color: AppTheme.muted; font.pixelSize: 13 }
                    }
                }

                GlassPanel {
                    objectName: "subAmountPanel"
                    // The owner subscribed for free owes nothing.
                    visible: vm.dueText !== "" && !vm.ownerSubscribed
                    width: parent.width
                    height: amountRow.implicitHeight + 28
                    radius: 16
                    padding: 0
                    Item {
                        id: amountRow
                        x: 16
                        y: 14
                        width: parent.width - 32
                        implicitHeight: Math.max(dueLabel.implicitHeight, amountColumn.implicitHeight)
                        Text {
                            id: dueLabel
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            text: S.amountDue
                            textFormat: Text.PlainText
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                        }
                        Column {
                            id: amountColumn
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                objectName: "subDue"
                                anchors.right: parent.right
                                text: vm.dueText
                                textFormat: Text.PlainText
                                color: page.amountBlue
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 18
                                font.weight: Font.Bold
                            }
                            Text {
                                objectName: "subVat"
                                anchors.right: parent.right
                                visible: vm.vatText !== ""
                                text: vm.vatText
                                textFormat: Text.PlainText
                                color: AppTheme.muted
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                            }
                        }
                    }
                }

                ZvFilledButton {
                    id: buyButton
                    objectName: "subBuy"
                    visible: !vm.ownerSubscribed
                    width: parent.width
                    enabled: vm.canBuy
                    text: vm.buying ? "" : S.buySubscription
                    Accessible.name: S.buySubscription
                    onClicked: vm.startBuy()
                    ZvSpinner {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        visible: vm.buying
                        running: vm.buying
                    }
                }

                Text {
                    objectName: "subscribeNote"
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
        titleText: vm.titleText
    }
}
