import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Creator
// The streamer's control page: live or offline, the title and category, three counters, the wallet,
// the goal and the upcoming lives, and the creator actions with their sheets (stream setup, goal,
// schedule with a date and a time picker).
Item {
    id: page
    objectName: "creatorDashboardScreen"

    readonly property alias model: vm
    readonly property int stackIndex: Controls.StackView.index
    readonly property color cardColor: AppTheme.sheetSurface

    CreatorDashboardModel { id: vm }

    focus: true
    Keys.onEscapePressed: Navigator.back()
    Keys.onBackPressed: Navigator.back()
    Component.onCompleted: forceActiveFocus()

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    // The face of the page's cards and counters.
    component CardFace: Rectangle {
        radius: 18
        color: AppTheme.sheetSurface
        border.width: 1
        border.color: AppTheme.divider
    }

    component Card: CardFace {
        default property alias content: inner.data
        width: parent ? parent.width : 0
        height: inner.height + 32
        Column {
            id: inner
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 0
        }
    }

    component Line: Text {
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
    }

    component Heading: Line {
        font.pixelSize: 17
        font.weight: Font.Bold
    }

    component Gap: Item { width: 1; property real size: 8; height: size }

    component Stat: CardFace {
        id: stat
        property string value: ""
        property string label: ""
        height: 96
        Column {
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: 6
            Text {
                objectName: "statValue"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: stat.value
                textFormat: Text.PlainText
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 24
                font.weight: Font.Bold
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: stat.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
        }
    }

    component Field: ZvTextField {
        width: parent ? parent.width : 0
        font.pixelSize: 15
        // Basic's paddings.
        leftPadding: padding + 4
        rightPadding: padding
        // Its own side in each language (the sheet's mirroring does not reach a field's text).
        LayoutMirroring.enabled: false
        horizontalAlignment: S.isPersian ? Text.AlignRight : Text.AlignLeft
        selectByMouse: true
        fieldHeight: 42
        radius: 10
        fill: AppTheme.sheetFieldFill
        borderWidth: 0
        focusedBorderWidth: 1
        focusedBorderColor: AppTheme.accent
    }

    component Label: Text {
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        bottomPadding: 4
    }

    component SwitchRow: ZvSwitch {
        width: parent ? parent.width : 0
        font.pixelSize: 15
    }

    component SheetError: Text {
        objectName: "sheetError"
        width: parent ? parent.width : 0
        visible: text !== ""
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.danger
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        topPadding: 8
    }

    ZvSpinner {
        objectName: "creatorDashboardLoading"
        anchors.centerIn: parent
        running: vm.loading
        visible: vm.loading
    }

    ZvNetworkErrorView {
        objectName: "creatorDashboardError"
        anchors.fill: parent
        anchors.topMargin: appBar.height
        visible: !vm.loading && vm.hasError
        error: vm.error
        onRetry: vm.reload()
    }

    Item {
        id: content
        anchors.fill: parent
        visible: vm.hasDashboard

        Flickable {
            id: flick
            objectName: "creatorDashboardBody"
            anchors.fill: parent
            contentWidth: width
            contentHeight: body.height + appBar.height + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ZvScrollBehavior.enabled: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {}

            Column {
                id: body
                y: appBar.height + 16
                x: Math.max(16, (flick.width - width) / 2)
                width: Math.min(flick.width - 32, 720)
                spacing: 12
                LayoutMirroring.enabled: S.isPersian
                LayoutMirroring.childrenInherit: true

                Card {
                    objectName: "creatorStatusCard"
                    Heading {
                        objectName: "creatorStatus"
                        text: vm.isLive ? S.liveNow : S.offline
                        color: vm.isLive ? AppTheme.live : AppTheme.text
                    }
                    Gap { size: 6 }
                    Line {
                        objectName: "creatorTitle"
                        text: vm.title !== "" ? vm.title : S.goLive
                        color: vm.title !== "" ? AppTheme.text : AppTheme.muted
                    }
                    Line {
                        objectName: "creatorCategory"
                        visible: vm.categoryName !== ""
                        text: vm.categoryName
                        color: AppTheme.muted
                    }
                    Gap { size: 12 }
                    Flow {
                        width: parent.width
                        spacing: 8
                        ZvFilledButton {
                            id: goLiveButton
                            objectName: "creatorGoLive"
                            glyph: String.fromCodePoint(0xF519) // tower-broadcast
                            text: vm.isLive ? S.openControlRoom : S.goLive
                            onClicked: vm.startGoLive()
                        }
                        OutlinedButton {
                            objectName: "creatorSetup"
                            height: goLiveButton.height
                            glyph: String.fromCodePoint(0xF303) // pen
                            text: S.streamSetup
                            onClicked: vm.openSetup()
                        }
                        OutlinedButton {
                            objectName: "creatorSchedule"
                            height: goLiveButton.height
                            glyph: String.fromCodePoint(0xF017) // clock
                            text: S.scheduleLive
                            onClicked: page.startSchedule()
                        }
                        OutlinedButton {
                            objectName: "creatorGoal"
                            height: goLiveButton.height
                            glyph: String.fromCodePoint(0xF024) // flag
                            text: S.goal
                            onClicked: vm.openGoal()
                        }
                        OutlinedButton {
                            objectName: "creatorClip"
                            height: goLiveButton.height
                            visible: vm.isLive
                            glyph: String.fromCodePoint(0xF0C4) // scissors
                            text: S.clipFromLive
                            onClicked: vm.startClip()
                        }
                        OutlinedButton {
                            objectName: "creatorEndLive"
                            height: goLiveButton.height
                            visible: vm.isLive
                            glyph: String.fromCodePoint(0xF04D) // stop
                            ink: AppTheme.danger
                            text: S.endLiveNow
                            onClicked: vm.startEndLive()
                        }
                    }
                }

                Row {
                    width: parent.width
                    spacing: 8
                    Stat {
                        objectName: "creatorFollowers"
                        width: (parent.width - 16) / 3
                        value: vm.followerCount
                        label: vm.followersLabel
                    }
                    Stat {
                        objectName: "creatorSubscribers"
                        width: (parent.width - 16) / 3
                        value: vm.subscribers
                        label: S.subscribers
                    }
                    Stat {
                        objectName: "creatorViewers"
                        width: (parent.width - 16) / 3
                        value: vm.viewerCount
                        label: S.viewers
                    }
                }

                Card {
                    objectName: "creatorWalletCard"
                    Heading { text: S.wallet }
                    Gap {}
                    Line {
                        objectName: "creatorBalance"
                        text: vm.balance
                        font.pixelSize: 22
                        font.weight: Font.Bold
                    }
                    Line { text: S.earned + ": " + vm.totalEarned }
                    Line { text: S.paid + ": " + vm.totalPaid }
                }

                Card {
                    objectName: "creatorGoalCard"
                    Heading { text: S.goal }
                    Gap {}
                    Line {
                        objectName: "creatorGoalTitle"
                        text: vm.goalTitle !== "" ? vm.goalTitle : S.goalHint
                        color: vm.goalTitle !== "" ? AppTheme.text : AppTheme.muted
                    }
                    Line { text: S.goalFollowers + ": " + vm.followTarget }
                    Line { text: S.goalSubs + ": " + vm.subTarget }
                    Line { text: S.goalZelo + ": " + vm.zeloTarget }
                }

                Card {
                    objectName: "creatorUpcomingCard"
                    Heading { text: S.upcomingLives }
                    Gap {}
                    Line {
                        objectName: "creatorNoSchedules"
                        visible: vm.schedules.length === 0
                        text: S.noScheduledLives
                        color: AppTheme.muted
                    }
                    Column {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: vm.schedules
                            delegate: Line {
                                required property var modelData
                                objectName: "creatorScheduleRow"
                                text: modelData.title + " • " + modelData.startsAt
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
        title: BrandTitle { title: S.creatorDashboard }
        actions: [
            ZvIconButton {
                objectName: "creatorRefresh"
                glyph: String.fromCodePoint(0xF2F9) // rotate-right
                implicitWidth: 40
                implicitHeight: 40
                enabled: !vm.loading
                onClicked: vm.reload()
                Accessible.name: S.refresh
                Controls.ToolTip.text: S.refresh
                Controls.ToolTip.visible: hovered
                Controls.ToolTip.delay: 600
            }
        ]
    }

    // ---- Sheets ----

    // Scheduling starts with the date, then the time; once both are picked the live is scheduled.
    // A failure keeps the sheet open with both, to change either and try again.
    property bool firstPick: false
    function startSchedule() {
        vm.openSchedule()
        firstPick = true
        datePicker.ask(vm.scheduleDay)
    }

    Connections {
        target: vm
        function onSheetChanged() {
            if (vm.sheet !== "" && !sheet.visible)
                sheet.open()
            else if (vm.sheet === "" && sheet.visible)
                sheet.close()
        }
    }

    Controls.Popup {
        id: sheet
        objectName: "creatorSheet"
        // Not modal while a picker stands over it: Qt gives no wheel event to a popup over another
        // modal one, and the picker's hours would not turn. The picker, modal itself, keeps the
        // page and the sheet out of reach meanwhile.
        modal: !datePicker.visible && !timePicker.visible
        dim: true
        focus: true
        padding: 16
        width: Math.min(parent ? parent.width : 480, 560)
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        // Kept inside the window as it grows (a failure's line), standing on its bottom edge.
        margins: 0
        closePolicy: vm.busy ? Controls.Popup.NoAutoClose : Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
        onClosed: vm.closeSheet()

        background: Rectangle {
            radius: 20
            color: page.cardColor
            border.width: 1
            border.color: AppTheme.divider
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 20
                color: parent.color
            }
        }

        contentItem: Loader {
            LayoutMirroring.enabled: S.isPersian
            LayoutMirroring.childrenInherit: true
            sourceComponent: vm.sheet === "setup" ? setupSheet : vm.sheet === "goal" ? goalSheet
                           : vm.sheet === "schedule" ? scheduleSheet : null
        }
    }

    // Made by the sheet's Loader, so unbound (Qt 6.4's Bound breaks Loader components): these ids are the page's.
    // qmllint disable unqualified
    Component {
        id: setupSheet
        Column {
            objectName: "setupSheet"
            spacing: 0
            Heading { text: S.streamSetup }
            Gap { size: 12 }
            Label { text: S.streamTitle }
            Field {
                objectName: "setupTitleField"
                text: vm.setupTitle
                maximumLength: 120
                onTextEdited: vm.setupTitle = text
                Component.onCompleted: forceActiveFocus()
            }
            Gap {}
            Label { text: S.description }
            Controls.TextArea {
                id: descriptionArea
                objectName: "setupDescriptionField"
                width: parent.width
                wrapMode: TextEdit.Wrap
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                LayoutMirroring.enabled: false
                horizontalAlignment: S.isPersian ? Text.AlignRight : Text.AlignLeft
                selectByMouse: true
                // Filled once: the sheet is made anew each time it opens.
                Component.onCompleted: text = vm.setupDescription
                onTextChanged: if (text !== vm.setupDescription) vm.setupDescription = text
                background: Rectangle {
                    implicitHeight: 64
                    radius: 10
                    color: AppTheme.sheetFieldFill
                    border.width: descriptionArea.activeFocus ? 1 : 0
                    border.color: AppTheme.accent
                }
            }
            Gap {}
            Label { visible: vm.categories.length > 0; text: S.currentCategory }
            Controls.ComboBox {
                id: categoryBox
                objectName: "setupCategoryField"
                visible: vm.categories.length > 0
                width: parent.width
                model: vm.categories
                textRole: "name"
                valueRole: "id"
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                // The list and the arrows in the theme's colours.
                palette.dark: AppTheme.muted
                palette.window: page.cardColor
                palette.base: page.cardColor
                palette.light: AppTheme.menuHighlight
                palette.mid: AppTheme.divider
                palette.text: AppTheme.text
                palette.buttonText: AppTheme.text
                palette.windowText: AppTheme.text
                palette.highlight: AppTheme.accent
                palette.highlightedText: AppTheme.onPrimary
                Component.onCompleted: currentIndex = Math.max(0, indexOfValue(vm.setupCategoryId))
                contentItem: Text {
                    leftPadding: categoryBox.mirrored ? categoryBox.indicator.width + 12 : 12
                    rightPadding: categoryBox.mirrored ? 12 : categoryBox.indicator.width + 12
                    text: categoryBox.displayText
                    textFormat: Text.PlainText
                    color: AppTheme.text
                    font: categoryBox.font
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    implicitHeight: 42
                    radius: 10
                    color: AppTheme.sheetFieldFill
                    border.width: categoryBox.visualFocus ? 1 : 0
                    border.color: AppTheme.accent
                }
                onActivated: vm.setupCategoryId = currentValue
            }
            Gap { visible: vm.categories.length > 0 }
            SwitchRow {
                objectName: "setupMatureSwitch"
                text: S.mature18
                checked: vm.setupMature18
                onToggled: vm.setupMature18 = checked
            }
            SheetError { text: vm.sheetError }
            Gap { size: 12 }
            ZvFilledButton {
                objectName: "setupSave"
                width: parent.width
                enabled: !vm.busy
                text: S.save
                onClicked: vm.submitSetup()
            }
        }
    }
    // qmllint enable unqualified

    // Made by the sheet's Loader, so unbound (Qt 6.4's Bound breaks Loader components): these ids are the page's.
    // qmllint disable unqualified
    Component {
        id: goalSheet
        Column {
            objectName: "goalSheet"
            spacing: 0
            SwitchRow {
                objectName: "goalEnabledSwitch"
                text: S.goal
                checked: vm.goalEnabledField
                onToggled: vm.goalEnabledField = checked
            }
            Gap {}
            Label { text: S.goalTitle }
            Field {
                objectName: "goalTitleField"
                text: vm.goalTitleField
                maximumLength: 100
                onTextEdited: vm.goalTitleField = text
                Component.onCompleted: forceActiveFocus()
            }
            Gap {}
            Label { text: S.goalFollowers }
            Field {
                objectName: "goalFollowField"
                text: vm.followField
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextEdited: vm.followField = text
            }
            Gap {}
            Label { text: S.goalSubs }
            Field {
                objectName: "goalSubField"
                text: vm.subField
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextEdited: vm.subField = text
            }
            Gap {}
            Label { text: S.goalZelo }
            Field {
                objectName: "goalZeloField"
                text: vm.zeloField
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextEdited: vm.zeloField = text
            }
            SheetError { text: vm.sheetError }
            Gap { size: 12 }
            ZvFilledButton {
                objectName: "goalSave"
                width: parent.width
                enabled: !vm.busy
                text: S.save
                onClicked: vm.submitGoal()
            }
        }
    }
    // qmllint enable unqualified

    component PickRow: Item {
        id: pickRow
        property string label: ""
        property string value: ""
        property string glyph: ""
        property bool busy: false
        signal change()
        width: parent ? parent.width : 0
        height: 48
        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: pickRow.label
            textFormat: Text.PlainText
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
        OutlinedButton {
            objectName: pickRow.objectName + "Button"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: pickRow.glyph
            text: pickRow.value
            enabled: !pickRow.busy
            onClicked: pickRow.change()
        }
    }

    // Made by the sheet's Loader, so unbound (Qt 6.4's Bound breaks Loader components): these ids are the page's.
    // qmllint disable unqualified
    Component {
        id: scheduleSheet
        Column {
            objectName: "scheduleSheet"
            spacing: 0
            Heading { text: S.scheduleLive }
            Gap { size: 12 }
            PickRow {
                objectName: "scheduleDate"
                label: S.pickDate
                value: vm.scheduleDay
                glyph: String.fromCodePoint(0xF133) // calendar
                busy: vm.busy
                onChange: datePicker.ask(vm.scheduleDay)
            }
            PickRow {
                objectName: "scheduleTime"
                label: S.pickTime
                value: vm.scheduleTimeText
                glyph: String.fromCodePoint(0xF017) // clock
                busy: vm.busy
                onChange: timePicker.ask(vm.scheduleHour, vm.scheduleMinute)
            }
            SheetError { text: vm.sheetError }
            Gap { size: 12 }
            ZvFilledButton {
                objectName: "scheduleSave"
                width: parent.width
                enabled: !vm.busy
                text: S.scheduleLive
                onClicked: vm.submitSchedule()
            }
        }
    }
    // qmllint enable unqualified

    ZvDatePicker {
        id: datePicker
        z: 2
        earliest: vm.earliestDay
        latest: vm.latestDay
        onPicked: (year, month, day) => {
            vm.pickDate(year, month, day)
            if (page.firstPick)
                timePicker.ask(vm.scheduleHour, vm.scheduleMinute)
        }
        onDismissed: {
            // Dismissing the first pick ends the action.
            if (page.firstPick) {
                page.firstPick = false
                vm.closeSheet()
            }
        }
    }

    ZvTimePicker {
        id: timePicker
        z: 2
        onPicked: (hour, minute) => {
            vm.pickTime(hour, minute)
            if (page.firstPick) {
                page.firstPick = false
                vm.submitSchedule()
            }
        }
        onDismissed: {
            if (page.firstPick) {
                page.firstPick = false
                vm.closeSheet()
            }
        }
    }
}
