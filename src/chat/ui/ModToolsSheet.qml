pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// The mod tools of a channel in four tabs (three for a moderator who neither owns the channel nor
// runs the site): the stream's title and category, time-outs and bans by name or id with the recent
// bans, the chat's lock and subscribers-only and followers-only settings, and the viewer's own chat
// display settings.
ZvGlassDialog {
    id: dialog
    objectName: "modToolsSheet"

    readonly property alias model: vm

    signal notice(string text)
    signal titleChanged(string title)
    signal categoryChanged(string name)

    function openFor(channelId, categoryName, title, ownerOrAdmin) {
        vm.open(channelId, categoryName, title, ownerOrAdmin)
        titleField.text = title
        // Set before the field is followed: this starts no search.
        categoryField.following = false
        categoryField.text = categoryName
        categoryField.following = true
        userField.text = ""
        tabs.currentIndex = 0
        open()
    }

    width: parent ? Math.min(480, parent.width - 24) : 480
    height: parent ? Math.min(620, parent.height * 0.86) : 560
    onClosed: vm.close()

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.94; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 220; easing.type: Easing.InCubic }
        NumberAnimation { property: "scale"; from: 1; to: 0.94; duration: 220; easing.type: Easing.InCubic }
    }

    ModToolsModel {
        id: vm
        onSnackBar: (text) => dialog.notice(text)
        onTitleChanged: (title) => dialog.titleChanged(title)
        onCategoryChanged: (name) => dialog.categoryChanged(name)
        onCategoryPicked: (name) => categoryField.text = name
    }

    component Label: Text {
        width: parent ? parent.width : implicitWidth
        textFormat: Text.PlainText
        color: AppTheme.dark.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.bold: true
    }
    component Page: Flickable {
        default property alias content: pageColumn.data
        contentHeight: pageColumn.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar {}
        Column {
            id: pageColumn
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 8
        }
    }

    Item {
        id: header
        x: 14
        y: 10
        width: parent.width - 28
        height: 40
        Text {
            id: headerIcon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: String.fromCodePoint(0xF1DE) // sliders
            textFormat: Text.PlainText
            color: AppTheme.dark.accent
            font.family: AppTheme.iconFamily
            font.weight: AppTheme.iconWeight
            font.pixelSize: 18
        }
        Text {
            objectName: "modToolsTitle"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: headerIcon.right
            anchors.leftMargin: 10
            text: S.modTools
            textFormat: Text.PlainText
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.weight: Font.ExtraBold
        }
        ZvIconButton {
            objectName: "modToolsClose"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: ZvGlyphs.xmark
            glyphSize: 20
            onClicked: dialog.close()
        }
    }

    ZvTabRow {
        id: tabs
        objectName: "modToolsTabs"
        x: 14
        y: header.y + header.height + 2
        width: parent.width - 28
        fontSize: 13
        divider: true
        labels: vm.ownerOrAdmin ? [S.streamTab, S.chatTab, S.settings, S.chatSettings] : [S.streamTab, S.chatTab, S.chatSettings]
        names: ["modToolsTab0", "modToolsTab1", "modToolsTab2", "modToolsTab3"]
    }

    StackLayout {
        id: pages
        x: 0
        y: tabs.y + tabs.height
        width: parent.width
        height: parent.height - y - 10
        // The third tab is the chat settings for a moderator, the owner's settings otherwise.
        currentIndex: vm.ownerOrAdmin || tabs.currentIndex < 2 ? tabs.currentIndex : 3

        Page {
            objectName: "modToolsStream"
            Column {
                visible: vm.openingCategory !== ""
                width: parent.width
                Label { text: S.currentCategory }
                Text {
                    objectName: "modToolsCurrentCategory"
                    // Under its label on the reading side, whatever script the name is in.
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: vm.openingCategory
                    textFormat: Text.PlainText
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                }
            }
            Label { text: S.streamTitle }
            ZvTextField {
                id: titleField
                objectName: "modToolsTitleField"
                width: parent.width
            }
            ModButton {
                objectName: "modToolsChangeTitle"
                width: parent.width
                text: S.changeTitle
                enabled: !vm.busy
                onClicked: vm.changeTitle(titleField.text)
            }
            Item { width: 1; height: 4 }
            Label { text: S.category }
            ZvTextField {
                id: categoryField
                objectName: "modToolsCategoryField"
                property bool following: true
                width: parent.width
                // Room for the magnifier, on the side it is mirrored to.
                leftPadding: S.isPersian ? 36 : 12
                rightPadding: S.isPersian ? 12 : 36
                placeholderText: S.searchCategoryHint
                onTextChanged: if (following) vm.categoryTyped(text)
                ZvSpinner {
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    visible: vm.searching
                    running: visible
                }
                Text {
                    objectName: "modToolsCategoryGlyph"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !vm.searching
                    text: String.fromCodePoint(0xF002) // magnifying glass
                    textFormat: Text.PlainText
                    color: AppTheme.muted
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 13
                }
            }
            ListView {
                objectName: "modToolsCategories"
                visible: count > 0
                width: parent.width
                height: Math.min(160, contentHeight)
                clip: true
                model: vm.categories
                boundsBehavior: Flickable.StopAtBounds
                delegate: Controls.ItemDelegate {
                    id: categoryRow
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    height: 36
                    onClicked: vm.pickCategory(index)
                    background: Rectangle {
                        color: AppTheme.text
                        opacity: categoryRow.hovered ? 0.06 : 0
                        Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: AppTheme.divider; opacity: 1 }
                    }
                    contentItem: Row {
                        spacing: 8
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: categoryRow.modelData.name
                            textFormat: Text.PlainText
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                            font.bold: categoryRow.modelData.selected
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: categoryRow.modelData.selected
                            text: String.fromCodePoint(0xF00C) // check
                            textFormat: Text.PlainText
                            color: AppTheme.dark.accent
                            font.family: AppTheme.iconFamily
                            font.weight: AppTheme.iconWeight
                            font.pixelSize: 12
                        }
                    }
                }
            }
            ModButton {
                objectName: "modToolsChangeCategory"
                width: parent.width
                kind: "tonal"
                text: S.changeCategory
                enabled: !vm.busy
                onClicked: vm.applyCategory(categoryField.text)
            }
        }

        Page {
            objectName: "modToolsChat"
            Label { text: S.username }
            ZvTextField {
                id: userField
                objectName: "modToolsUserField"
                width: parent.width
                placeholderText: "@user"
            }
            Label { text: S.timeout }
            Flow {
                width: parent.width
                spacing: 6
                Repeater {
                    model: ModChoices.timeouts
                    ModButton {
                        required property var modelData
                        objectName: "modToolsTimeout" + modelData.minutes
                        kind: "tonal"
                        tone: AppTheme.dark.accent
                        implicitHeight: 32
                        text: modelData.label
                        enabled: !vm.busy
                        onClicked: vm.timeoutUser(userField.text, modelData.minutes)
                    }
                }
            }
            Row {
                width: parent.width
                spacing: 8
                ModButton {
                    objectName: "modToolsBan"
                    width: (parent.width - 8) / 2
                    kind: "tonal"
                    tone: AppTheme.live
                    text: S.banFromChat
                    enabled: !vm.busy
                    onClicked: vm.banUser(userField.text)
                }
                ModButton {
                    objectName: "modToolsUnban"
                    width: (parent.width - 8) / 2
                    kind: "outlined"
                    text: S.unban
                    enabled: !vm.busy
                    onClicked: vm.unbanUser(userField.text)
                }
            }
            Item { width: 1; height: 4 }
            Label { visible: vm.recentBans.count > 0; text: S.recentBans }
            Repeater {
                model: vm.recentBans
                Item {
                    id: ban
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    height: 36
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: ban.modelData.label
                        textFormat: Text.PlainText
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }
                    ZvTextButton {
                        objectName: "modToolsUnbanRecent" + ban.index
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: S.unban
                        enabled: !vm.busy
                        onClicked: vm.unbanRecent(ban.index)
                    }
                }
            }
        }

        Page {
            objectName: "modToolsSettings"
            ChatSwitchRow {
                objectName: "modToolsLock"
                width: parent.width
                title: S.lockChat
                checked: vm.chatLocked
                enabled: !vm.busy
                onToggled: (on) => vm.setLocked(on)
            }
            ChatSwitchRow {
                objectName: "modToolsSubOnly"
                width: parent.width
                title: S.subOnlyChat
                checked: vm.chatSubOnly
                enabled: !vm.busy
                onToggled: (on) => vm.setSubOnly(on)
            }
            Item {
                width: parent.width
                height: 52
                // The name and its value from the reading side's start up to the drop-down (in
                // Persian they lay under it).
                Column {
                    objectName: "modToolsFollowOnlyName"
                    anchors.left: parent.left
                    anchors.right: followOnly.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: S.followOnlyChat
                        textFormat: Text.PlainText
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                    }
                    Text {
                        objectName: "modToolsFollowOnlyText"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: vm.followOnlyText
                        textFormat: Text.PlainText
                        color: AppTheme.dark.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 11
                    }
                }
                ZvComboBox {
                    id: followOnly
                    objectName: "modToolsFollowOnly"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 96
                    enabled: !vm.busy
                    model: ModChoices.followOnly
                    textRole: "label"
                    valueRole: "value"
                    currentIndex: indexOfValue(vm.followOnlyChoice)
                    onActivated: (index) => {
                        vm.setFollowOnly(valueAt(index))
                        currentIndex = Qt.binding(() => indexOfValue(vm.followOnlyChoice))
                    }
                }
            }
        }

        Page {
            objectName: "modToolsAppearance"
            ChatPrefsPanel { width: parent.width }
        }
    }
}
