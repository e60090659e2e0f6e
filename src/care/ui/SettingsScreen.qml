pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Care
// The settings hub: theme, language, live notifications and quiet hours, data saver, glass, the
// account actions, and the way to updates, what's new, about, support and the site. Every value is an
// app-wide state object's; each control hands its choice to that object through the model.
Item {
    id: page
    objectName: "settingsScreen"

    readonly property alias model: vm
    readonly property int stackIndex: Controls.StackView.index
    readonly property bool signedIn: AuthState.signedIn
    readonly property bool quietOn: LiveNotificationService.quietHoursEnabled
    readonly property real glass: GlassStyleState.intensity

    SettingsScreenModel {
        id: vm
        onSnack: (text) => page.showSnack(text)
    }
    function showSnack(text) { snack.show(text, appBar.height) }

    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: Navigator.back()
    Keys.onBackPressed: Navigator.back()

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    component IconBubble: Rectangle {
        property int glyph: 0
        property bool muted: false
        width: 38; height: 38; radius: 11
        color: muted ? Qt.rgba(AppTheme.neutral.r, AppTheme.neutral.g, AppTheme.neutral.b, 0.16)
                     : Qt.rgba(AppTheme.accent.r, AppTheme.accent.g, AppTheme.accent.b, 0.16)
        Text {
            anchors.centerIn: parent
            text: String.fromCodePoint(parent.glyph)
            color: parent.muted ? AppTheme.muted : AppTheme.accent
            font.family: AppTheme.iconFamily
            font.weight: AppTheme.iconWeight
            font.pixelSize: 17
        }
    }

    component TileText: Column {
        property string title: ""
        property string subtitle: ""
        property bool muted: false
        spacing: 2
        Text {
            width: parent.width
            text: parent.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: parent.muted ? AppTheme.muted : AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            visible: parent.subtitle !== ""
            width: parent.width
            text: parent.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }

    component SwitchTile: Item {
        id: st
        property int glyph: 0
        property string title: ""
        property string subtitle: ""
        property bool value: false
        signal toggled(bool on)
        width: parent.width
        height: Math.max(58, stText.implicitHeight + 20)
        // Anchored, so the row mirrors in Persian.
        IconBubble { id: stIcon; glyph: st.glyph; anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter }
        TileText {
            id: stText
            anchors.left: stIcon.right
            anchors.leftMargin: 12
            anchors.right: sw.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            title: st.title
            subtitle: st.subtitle
        }
        ZvSwitch {
            id: sw
            objectName: st.objectName + "Switch"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            checked: st.value
            onToggled: {
                st.toggled(checked)
                // The state object decides what shows: the switch follows it again.
                checked = Qt.binding(function() { return st.value })
            }
        }
    }

    component NavTile: Controls.ItemDelegate {
        id: nt
        property int glyph: 0
        property string title: ""
        property string subtitle: ""
        property bool muted: false
        property int badge: 0
        property bool leads: true
        width: parent.width
        height: Math.max(56, ntText.implicitHeight + 20)
        enabled: leads
        hoverEnabled: true
        // Tab reaches every row; Enter opens it as Space does.
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        background: Rectangle {
            radius: 14
            color: nt.down ? Qt.rgba(AppTheme.neutral.r, AppTheme.neutral.g, AppTheme.neutral.b, 0.14)
                 : nt.hovered ? Qt.rgba(AppTheme.neutral.r, AppTheme.neutral.g, AppTheme.neutral.b, 0.07) : "transparent"
            ZvFocusRing { objectName: nt.objectName + "Ring"; shown: nt.visualFocus; gap: 0; radius: 14 }
        }
        contentItem: Item {
            IconBubble { id: ntIcon; glyph: nt.glyph; muted: nt.muted; anchors.left: parent.left; anchors.verticalCenter: parent.verticalCenter }
            TileText {
                id: ntText
                anchors.left: ntIcon.right
                anchors.leftMargin: 12
                anchors.right: trailing.visible ? trailing.left : parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                title: nt.title
                subtitle: nt.subtitle
                muted: nt.muted
            }
            Row {
                id: trailing
                visible: nt.leads
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Rectangle {
                    objectName: nt.objectName + "Badge"
                    visible: nt.badge > 0
                    anchors.verticalCenter: parent.verticalCenter
                    height: 20
                    width: Math.max(20, badgeText.implicitWidth + 10)
                    radius: 10
                    color: AppTheme.danger
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: String(nt.badge)
                        color: "white"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.Bold
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: String.fromCodePoint(page.LayoutMirroring.enabled ? 0xF053 : 0xF054)
                    color: AppTheme.muted
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 12
                }
            }
        }
        leftPadding: 12
        rightPadding: 12
    }

    component SectionLabel: Text {
        width: parent.width
        leftPadding: 8
        rightPadding: 8
        textFormat: Text.PlainText
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.weight: Font.Black
        font.letterSpacing: 0.6
    }

    component Group: ZvGlassBox {
        padding: 0
        default property alias rows: groupColumn.data
        width: parent.width
        height: groupColumn.implicitHeight + 8
        radius: 20
        Column {
            id: groupColumn
            y: 4
            width: parent.width
            spacing: 4
        }
    }

    Item {
        id: content
        anchors.fill: parent

        Flickable {
            id: flick
            objectName: "settingsList"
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
                width: Math.min(flick.width - 32, 620)
                x: (flick.width - width) / 2
                spacing: 10

                ZvGlassBox {
                    padding: 0
                    objectName: "settingsSignedOut"
                    visible: !page.signedIn
                    width: parent.width
                    height: 52
                    radius: 20
                    Text {
                        anchors.centerIn: parent
                        text: S.notSignedIn
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                    }
                }

                SectionLabel { text: S.settingsAppearance.toUpperCase() }
                Group {
                    SwitchTile {
                        objectName: "settingsTheme"
                        glyph: 0xF186 // moon
                        title: S.darkMode
                        subtitle: ThemeState.mode === ThemeState.Light ? S.lightTheme : S.darkTheme
                        value: ThemeState.mode !== ThemeState.Light
                        onToggled: (on) => vm.setDarkMode(on)
                    }
                    SwitchTile {
                        objectName: "settingsLanguage"
                        glyph: 0xF1AB // language
                        title: S.persianLanguage
                        subtitle: LocaleState.isPersian ? S.persian : S.english
                        value: LocaleState.isPersian
                        onToggled: (on) => vm.setPersian(on)
                    }
                    SwitchTile {
                        objectName: "settingsLiveAlerts"
                        glyph: 0xF0F3 // bell
                        title: S.liveNotifications
                        subtitle: S.liveNotificationsSub + "\n" + S.followedOnlyNotifs
                        value: LiveNotificationService.enabled
                        onToggled: (on) => vm.setLiveAlerts(on)
                    }
                    SwitchTile {
                        objectName: "settingsQuietHours"
                        glyph: 0xF236 // bed
                        title: S.quietHours
                        subtitle: S.quietHoursSub + "\n" + LiveNotificationService.quietRangeLabel
                        value: page.quietOn
                        onToggled: (on) => vm.setQuietHours(on)
                    }
                    NavTile {
                        objectName: "settingsQuietRange"
                        visible: page.quietOn
                        glyph: 0xF017 // clock
                        title: S.quietHoursRange
                        // Starts on the reading side in Persian too (the digits alone read left to right).
                        subtitle: (S.isPersian ? "\u200F" : "") + LiveNotificationService.quietRangeLabel
                        onClicked: rangePicker.begin()
                    }
                    SwitchTile {
                        objectName: "settingsDataSaver"
                        glyph: 0xF1EB // wifi
                        title: S.dataSaver
                        subtitle: S.dataSaverSub
                        value: DataSaverState.enabled
                        onToggled: (on) => vm.setDataSaver(on)
                    }
                    SwitchTile {
                        objectName: "settingsAutoCellular"
                        glyph: 0xF012 // signal
                        title: S.dataSaverAutoCellular
                        subtitle: S.dataSaverAutoCellularSub
                        value: DataSaverState.autoOnCellular
                        onToggled: (on) => vm.setAutoOnCellular(on)
                    }
                    Item {
                        objectName: "settingsGlass"
                        width: parent.width
                        height: glassColumn.implicitHeight + 20
                        IconBubble { id: glassIcon; glyph: 0xF5FD; anchors.left: parent.left; anchors.leftMargin: 12; y: 10 } // layer-group
                        Column {
                            id: glassColumn
                            anchors.left: glassIcon.right
                            anchors.leftMargin: 12
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            y: 10
                            spacing: 8
                            TileText {
                                objectName: "settingsGlassText"
                                width: parent.width
                                title: S.glassIntensity
                                subtitle: S.glassIntensitySub + "\n" + vm.percent(page.glass)
                            }
                            ZvSlider {
                                id: glassSlider
                                objectName: "settingsGlassSlider"
                                width: parent.width
                                from: 0; to: 1
                                value: page.glass
                                onMoved: vm.setGlassIntensity(value)
                            }
                            Rectangle {
                                id: glassPreview
                                objectName: "settingsGlassPreview"
                                width: parent.width
                                height: 52
                                radius: 14
                                property real shown: page.glass
                                Behavior on shown { NumberAnimation { duration: 180 } }
                                color: Qt.rgba(1, 1, 1, AppTheme.isDark ? 0.04 + 0.08 * shown : 0.3 + 0.3 * shown)
                                border.width: 1
                                border.color: Qt.rgba(0.6, 0.6, 0.7, 0.2 + 0.35 * shown)
                                Row {
                                    anchors.left: parent.left
                                    anchors.leftMargin: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 10
                                    Text {
                                        text: String.fromCodePoint(0xF5FD)
                                        opacity: 0.55 + 0.45 * glassPreview.shown
                                        color: AppTheme.accent
                                        font.family: AppTheme.iconFamily
                                        font.weight: AppTheme.iconWeight
                                        font.pixelSize: 16
                                    }
                                    Text {
                                        text: S.glassPreviewLabel
                                        opacity: 0.65 + 0.35 * glassPreview.shown
                                        color: AppTheme.text
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: 14
                                        font.weight: Font.Bold
                                    }
                                }
                                Text {
                                    objectName: "settingsGlassPercent"
                                    anchors.right: parent.right
                                    anchors.rightMargin: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: vm.percent(page.glass)
                                    color: AppTheme.muted
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 13
                                }
                            }
                        }
                    }
                }

                SectionLabel { text: S.settingsAccount.toUpperCase() }
                Group {
                    NavTile {
                        objectName: "settingsEditProfile"
                        visible: page.signedIn
                        glyph: 0xF303 // pen
                        title: S.editProfile
                        onClicked: Navigator.open(Routes.EditProfile, {})
                    }
                    NavTile {
                        objectName: "settingsActivity"
                        visible: page.signedIn
                        glyph: 0xF1DA // clock-rotate-left: history
                        title: S.activity
                        onClicked: Navigator.open(Routes.Activity, {})
                    }
                    NavTile {
                        objectName: "settingsSignOut"
                        glyph: 0xF2F5 // right-from-bracket
                        title: page.signedIn ? S.signOut : S.notSignedIn
                        muted: !page.signedIn
                        leads: page.signedIn
                        onClicked: vm.signOut()
                    }
                }

                SectionLabel { text: S.statusMore.toUpperCase() }
                Group {
                    // The administrator's alone (user 1); the service decides what it answers.
                    NavTile {
                        objectName: "settingsAppStatus"
                        visible: page.signedIn && AuthState.user.id === 1
                        glyph: 0xF201 // chart-line
                        title: S.appStatus
                        subtitle: S.statusOnlineNow
                        onClicked: Navigator.open(Routes.AppStatus, {})
                    }
                    NavTile {
                        objectName: "settingsUpdates"
                        glyph: 0xF2F1 // rotate
                        title: S.appUpdates
                        subtitle: S.checkForUpdates
                        badge: UpdateNoticeState.settingsBadge ? 1 : 0
                        onClicked: vm.openUpdates()
                    }
                    NavTile {
                        objectName: "settingsWhatsNew"
                        glyph: 0xF005 // star
                        title: S.whatsNew
                        subtitle: S.changelogUpdates
                        onClicked: vm.openWhatsNew()
                    }
                    NavTile {
                        objectName: "settingsAbout"
                        glyph: 0xF05A // circle-info
                        title: S.aboutZelvane
                        onClicked: Navigator.open(Routes.About, {})
                    }
                    NavTile {
                        objectName: "settingsSupport"
                        glyph: 0xF590 // headset
                        title: S.support
                        onClicked: Navigator.open(Routes.Support, {})
                    }
                    NavTile {
                        objectName: "settingsOpenSite"
                        glyph: 0xF0AC // globe
                        title: S.openZelvanee
                        onClicked: vm.openSite()
                    }
                    NavTile {
                        objectName: "settingsClearSession"
                        glyph: 0xF564 // cookie-bite
                        title: S.clearSession
                        subtitle: S.clearSessionSub
                        onClicked: vm.clearSession()
                    }
                }

                Item { width: 1; height: 8 }
                AppVersionFooter { width: parent.width }
            }
        }
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: content
        titleText: S.settings
        stackIndex: page.stackIndex
    }

    QuietTimePicker {
        id: rangePicker
        anchors.fill: parent
        function begin() {
            ask(S.quietHoursRange, LiveNotificationService.quietStartHour, LiveNotificationService.quietStartMinute,
                LiveNotificationService.quietEndHour, LiveNotificationService.quietEndMinute)
        }
        onPicked: (startHour, startMinute, endHour, endMinute) => vm.setQuietRange(startHour, startMinute, endHour, endMinute)
    }

    ZvTopSnackBar { id: snack; anchors.fill: parent; z: 1000 }
}
