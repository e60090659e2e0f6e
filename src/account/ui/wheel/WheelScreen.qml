pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Account
// The daily prize wheel: today's watch progress, the wheel with its spin, the claim of a sub prize
// and the recent winners. Signed out, a sign-in prompt.
Item {
    id: page
    objectName: "wheelScreen"

    readonly property alias model: vm
    readonly property alias disc: disc
    readonly property int stackIndex: Controls.StackView.index
    readonly property color amber: AppTheme.gold
    readonly property bool contentShown: !vm.loading && vm.signedIn && !vm.hasError

    WheelScreenModel {
        id: vm
        onSpinStarted: (from, to) => {
            spin.stop()
            spin.from = from
            spin.to = to
            spin.start()
        }
        onAngleChanged: if (!spin.running) disc.turn = vm.angle
    }

    focus: true
    Keys.onEscapePressed: Navigator.back()
    Keys.onBackPressed: Navigator.back()
    Component.onCompleted: forceActiveFocus()

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    // The turn of a spin: quick at first, easing out to rest on the won segment.
    NumberAnimation {
        id: spin
        target: disc
        property: "turn"
        duration: vm.spinDuration
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0]
    }

    component Heading: Text {
        textFormat: Text.PlainText
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 17
        font.weight: Font.Black
    }

    Item {
        id: content
        anchors.fill: parent

        ZvSkeletonCards {
            objectName: "wheelSkeleton"
            anchors.fill: parent
            anchors.topMargin: appBar.height
            count: 5
            visible: vm.loading
        }

        Column {
            objectName: "wheelSignedOut"
            visible: !vm.loading && !vm.signedIn
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 360)
            spacing: 16
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: S.signInToSpin
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 17
                font.weight: Font.Bold
            }
            ZvFilledButton {
                objectName: "wheelSignIn"
                anchors.horizontalCenter: parent.horizontalCenter
                text: S.signIn
                onClicked: vm.startSignIn()
            }
        }

        ZvNetworkErrorView {
            objectName: "wheelError"
            anchors.fill: parent
            anchors.topMargin: appBar.height
            visible: !vm.loading && vm.signedIn && vm.hasError
            error: vm.error
            onRetry: vm.startLoad()
        }

        Flickable {
            id: flick
            objectName: "wheelBody"
            visible: page.contentShown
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

                GlassPanel {
                    objectName: "wheelPanel"
                    width: parent.width
                    height: wheelColumn.implicitHeight + 32
                    radius: 24
                    padding: 0
                    Column {
                        id: wheelColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 14

                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 8
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: String.fromCodePoint(0xF522) // dice
                                color: page.amber
                                font.family: AppTheme.iconFamily
                                font.weight: AppTheme.iconWeight
                                font.pixelSize: 20
                            }
                            Heading {
                                anchors.verticalCenter: parent.verticalCenter
                                text: S.wheelOfFortune
                                font.pixelSize: 20
                            }
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: S.wheelSubtitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.muted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                        }

                        // Today's watching toward the spin.
                        Rectangle {
                            objectName: "wheelWatchBox"
                            width: parent.width
                            height: 64
                            radius: 16
                            color: AppTheme.watchBoxFill
                            Item {
                                x: 14
                                y: 12
                                width: parent.width - 28
                                height: 20
                                Text {
                                    objectName: "wheelWatchText"
                                    anchors.left: parent.left
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - percent.width - 8
                                    horizontalAlignment: Text.AlignLeft
                                    elide: Text.ElideRight
                                    text: vm.watchText
                                    textFormat: Text.PlainText
                                    color: AppTheme.text
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 14
                                }
                                Text {
                                    id: percent
                                    objectName: "wheelPercent"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: vm.percentText
                                    textFormat: Text.PlainText
                                    color: page.amber
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 14
                                    font.weight: Font.Bold
                                }
                            }
                            Rectangle {
                                objectName: "wheelProgressTrack"
                                x: 14
                                y: 42
                                width: parent.width - 28
                                height: 8
                                radius: 4
                                color: Qt.rgba(0, 0, 0, 0.2)
                                Rectangle {
                                    objectName: "wheelProgressFill"
                                    // Fills from the reading direction's start.
                                    x: LocaleState.isPersian ? parent.width - width : 0
                                    width: Math.max(vm.progress > 0 ? height : 0, parent.width * vm.progress)
                                    height: parent.height
                                    radius: 4
                                    color: page.amber
                                }
                            }
                        }

                        // The wheel: the bulb ring, the turning disc, the pointer and the hub.
                        Item {
                            objectName: "wheel"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 288
                            height: 288
                            LayoutMirroring.enabled: false
                            LayoutMirroring.childrenInherit: true

                            WheelBulbRing { anchors.fill: parent }
                            WheelDisc {
                                id: disc
                                objectName: "wheelDisc"
                                // Radians, clockwise: the model's angle at rest, the animation's meanwhile.
                                property real turn: vm.angle
                                x: (parent.width - width) / 2
                                y: (parent.height - height) / 2
                                width: 248
                                height: 248
                                segments: vm.segments
                                labels: vm.labels
                                rotation: turn * 180 / Math.PI
                                Component.onCompleted: turn = vm.angle
                            }
                            Text {
                                // The pointer's soft shadow.
                                x: pointer.x
                                y: pointer.y + 3
                                text: pointer.text
                                color: Qt.rgba(0, 0, 0, 0.35)
                                font: pointer.font
                            }
                            Text {
                                id: pointer
                                objectName: "wheelPointer"
                                x: (parent.width - width) / 2
                                y: 6 - (height - 48) / 2
                                height: 48
                                verticalAlignment: Text.AlignVCenter
                                text: String.fromCodePoint(0xF0D7) // caret-down
                                color: page.amber
                                font.family: AppTheme.iconFamily
                                font.weight: AppTheme.iconWeight
                                font.pixelSize: 48
                            }
                            Controls.AbstractButton {
                                id: hub
                                objectName: "wheelHub"
                                x: (parent.width - width) / 2
                                y: (parent.height - height) / 2
                                width: 72
                                height: 72
                                enabled: vm.spinEnabled
                                focusPolicy: Qt.StrongFocus
                                Accessible.name: vm.spinButtonText
                                onClicked: vm.startSpin()
                                Keys.onReturnPressed: if (enabled) vm.startSpin()
                                Keys.onEnterPressed: if (enabled) vm.startSpin()
                                ZvFocusRing { shown: hub.visualFocus; radius: width / 2 }
                                background: Rectangle {
                                    radius: width / 2
                                    border.width: 3
                                    border.color: "white"
                                    gradient: Gradient {
                                        GradientStop { position: 0; color: "#FCD34D" }
                                        GradientStop { position: 1; color: "#F59E0B" }
                                    }
                                }
                                contentItem: Item {
                                    ZvSpinner {
                                        objectName: "wheelHubBusy"
                                        anchors.centerIn: parent
                                        width: 28
                                        height: 28
                                        visible: vm.spinning
                                        running: vm.spinning
                                        light: true
                                    }
                                    Text {
                                        objectName: "wheelHubText"
                                        anchors.centerIn: parent
                                        visible: !vm.spinning
                                        text: vm.hubText
                                        textFormat: Text.PlainText
                                        color: "white"
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: vm.canSpin ? 16 : 24
                                        font.weight: Font.Black
                                    }
                                }
                            }
                        }

                        Rectangle {
                            objectName: "wheelWonBox"
                            visible: vm.wonText !== ""
                            width: parent.width
                            height: wonLabel.implicitHeight + 20
                            radius: 14
                            color: Qt.rgba(0.984, 0.749, 0.141, 0.16)
                            Text {
                                id: wonLabel
                                objectName: "wheelWonText"
                                x: 12
                                width: parent.width - 24
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignHCenter
                                text: vm.wonText
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: AppTheme.text
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 15
                                font.weight: Font.Bold
                            }
                        }

                        WheelSpinButton {
                            objectName: "wheelSpinButton"
                            width: parent.width
                            text: vm.spinButtonText
                            open: vm.canSpin
                            enabled: vm.spinEnabled
                            amber: page.amber
                            onClicked: vm.startSpin()
                        }
                    }
                }

                GlassPanel {
                    objectName: "wheelClaimPanel"
                    visible: vm.pendingSub
                    width: parent.width
                    height: claimColumn.implicitHeight + 28
                    radius: 20
                    padding: 0
                    Column {
                        id: claimColumn
                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 10
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: S.streamerUsernameClaim
                            textFormat: Text.PlainText
                            color: AppTheme.muted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                        }
                        Controls.TextField {
                            id: streamerField
                            objectName: "wheelStreamerField"
                            width: parent.width
                            text: vm.streamerUsername
                            onTextEdited: vm.streamerUsername = text
                            // The hint is the same word in both languages.
                            placeholderText: "username"
                            placeholderTextColor: AppTheme.muted
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            background: Rectangle { radius: 12; color: AppTheme.inputFill }
                            onAccepted: vm.startClaim()
                        }
                        OutlinedButton {
                            objectName: "wheelClaim"
                            width: parent.width
                            text: S.claimSubPrize
                            enabled: !vm.claiming
                            onClicked: vm.startClaim()
                        }
                    }
                }

                Heading {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: S.recentWinners
                }
                // At the reading direction's start.
                Item {
                    width: parent.width
                    height: periods.height
                    Row {
                        id: periods
                        objectName: "wheelPeriods"
                        anchors.left: parent.left
                        spacing: 8
                        Repeater {
                            model: [
                                { key: "day", label: S.periodDay },
                                { key: "week", label: S.periodWeek },
                                { key: "month", label: S.periodMonth },
                            ]
                            WheelChip {
                                required property var modelData
                                objectName: "wheelPeriod_" + modelData.key
                                text: modelData.label
                                selected: vm.period === modelData.key
                                amber: page.amber
                                onClicked: vm.startLoadWinners(modelData.key)
                            }
                        }
                    }
                }

                GlassPanel {
                    objectName: "wheelWinnersPanel"
                    width: parent.width
                    height: vm.winnersLoading ? 72 : vm.winners.length === 0 ? 64 : winnersColumn.implicitHeight + 16
                    radius: 20
                    padding: 0
                    ZvSpinner {
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        visible: vm.winnersLoading
                        running: vm.winnersLoading
                    }
                    Text {
                        objectName: "wheelNoWinners"
                        anchors.centerIn: parent
                        visible: !vm.winnersLoading && vm.winners.length === 0
                        text: S.noWinnersYet
                        textFormat: Text.PlainText
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                    }
                    Column {
                        id: winnersColumn
                        y: 8
                        width: parent.width
                        visible: !vm.winnersLoading
                        Repeater {
                            objectName: "wheelWinners"
                            model: vm.winnersLoading ? [] : vm.winners
                            WheelWinnerRow {
                                required property var modelData
                                width: winnersColumn.width
                                winner: modelData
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
        titleText: S.wheelOfFortune
    }
}
