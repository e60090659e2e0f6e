pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Care
// "App updates": the installed and the latest version with the download, and for the administrator
// the release publishing panel.
Item {
    id: page
    objectName: "appUpdateScreen"

    property alias model: vm
    property bool panelOpen: false
    readonly property int stackIndex: Controls.StackView.index
    readonly property bool persian: S.isPersian

    AppUpdateScreenModel {
        id: vm
        onNotice: (text) => snack.show(text, appBar.height)
    }

    function leave() {
        Navigator.close(page)
    }
    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back
                || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier))) {
            event.accepted = true
            page.leave()
        }
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: page.leave()
    }

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    Item {
        id: body
        anchors.fill: parent

        ZvSkeletonSettings {
            visible: vm.loading
            anchors.fill: parent
            anchors.topMargin: appBar.height + 12
        }

        Flickable {
            id: scroller
            objectName: "appUpdateList"
            visible: !vm.loading
            anchors.fill: parent
            contentHeight: column.implicitHeight + appBar.height + 32
            boundsBehavior: Flickable.StopAtBounds
            Controls.ScrollBar.vertical: Controls.ScrollBar {}

            Column {
                id: column
                y: appBar.height + 12
                width: Math.min(scroller.width - 32, 560)
                x: (scroller.width - width) / 2
                spacing: 14

                Text {
                    objectName: "appUpdateError"
                    visible: vm.error !== ""
                    width: parent.width
                    text: vm.error
                    color: AppTheme.danger
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    textFormat: Text.PlainText
                }

                GlassPanel {
                    id: status
                    objectName: "appUpdateStatus"
                    backdrop: null
                    radius: 20
                    width: parent.width
                    height: statusColumn.implicitHeight + 36

                    Column {
                        id: statusColumn
                        x: 18; y: 18
                        width: parent.width - 36
                        spacing: 10

                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 60; height: 60; radius: 30
                            color: vm.hasUpdate ? Qt.rgba(AppTheme.accent.r, AppTheme.accent.g, AppTheme.accent.b, 0.18)
                                                : Qt.rgba(0.13, 0.77, 0.37, 0.18)
                            Text {
                                anchors.centerIn: parent
                                text: String.fromCodePoint(vm.hasUpdate ? 0xF2F1 : 0xF00C)
                                color: vm.hasUpdate ? AppTheme.accent : AppTheme.success
                                font.family: AppTheme.iconFamily
                                font.weight: AppTheme.iconWeight
                                font.pixelSize: 26
                            }
                        }
                        Text {
                            objectName: "appUpdateTitle"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: vm.hasUpdate ? (page.persian ? "نسخه جدید اومده" : "New version is here") : S.upToDate
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 19
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                        }
                        Text {
                            objectName: "appUpdateCurrent"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: vm.hasLocal ? S.currentVersion + ": " + vm.localVersion + " (" + vm.localBuild + ")" : "—"
                            color: AppTheme.muted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            textFormat: Text.PlainText
                        }
                        Text {
                            objectName: "appUpdateLatest"
                            visible: vm.hasRelease
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: S.latestVersion + ": " + vm.release.version + " (" + vm.release.versionCode + ")"
                            color: AppTheme.muted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            textFormat: Text.PlainText
                        }
                        Text {
                            visible: vm.hasRelease && text !== ""
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: vm.hasRelease ? vm.release.message : ""
                            color: AppTheme.text
                            wrapMode: Text.Wrap
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            textFormat: Text.PlainText
                        }
                        ZvFilledButton {
                            objectName: "appUpdateMain"
                            width: parent.width
                            glyph: String.fromCodePoint(vm.hasUpdate ? 0xF019 : 0xF021)
                            text: vm.hasUpdate ? (page.persian ? "الان بروزرسانی کن" : "Update now") : S.checkForUpdates
                            onClicked: {
                                if (!vm.hasUpdate) {
                                    vm.refresh()
                                    return
                                }
                                var failure = vm.downloadUpdate()
                                if (failure !== "")
                                    snack.show(failure, appBar.height)
                            }
                        }
                        ZvFilledButton {
                            objectName: "appUpdateFromSite"
                            width: parent.width
                            glyph: String.fromCodePoint(0xF35D)
                            text: page.persian ? "دانلود از سایت" : "Download from website"
                            onClicked: {
                                var failure = vm.downloadFromSite()
                                if (failure !== "")
                                    snack.show(failure, appBar.height)
                            }
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: S.downloadFromAppHint
                            color: AppTheme.muted
                            wrapMode: Text.Wrap
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                        }
                    }
                }

                GlassPanel {
                    objectName: "publishPanel"
                    visible: vm.isAdmin
                    radius: 20
                    width: parent.width
                    padding: 12
                    height: publishColumn.implicitHeight + topPadding + bottomPadding

                    // Inside the panel's padding: 18 from the sides and 12 from the top and bottom edges.
                    Column {
                        id: publishColumn
                        x: 6
                        width: parent.width - 12
                        spacing: 10

                        Controls.AbstractButton {
                            objectName: "publishHeader"
                            width: parent.width
                            height: 40
                            onClicked: page.panelOpen = !page.panelOpen
                            contentItem: Row {
                                spacing: 10
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: String.fromCodePoint(0xF093)
                                    color: AppTheme.accent
                                    font.family: AppTheme.iconFamily
                                    font.weight: AppTheme.iconWeight
                                    font.pixelSize: 16
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: page.persian ? "انتشار نسخه" : "Publish release"
                                    color: AppTheme.text
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 15
                                    font.weight: Font.DemiBold
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: String.fromCodePoint(page.panelOpen ? 0xF077 : 0xF078)
                                    color: AppTheme.muted
                                    font.family: AppTheme.iconFamily
                                    font.weight: AppTheme.iconWeight
                                    font.pixelSize: 12
                                }
                            }
                        }

                        Column {
                            visible: page.panelOpen
                            width: parent.width
                            spacing: 8
                            Repeater {
                                model: [
                                    { label: "Version", key: "versionField", lines: 1 },
                                    { label: "Version code", key: "versionCodeField", lines: 1 },
                                    { label: "Title", key: "titleField", lines: 1 },
                                    { label: "Message", key: "messageField", lines: 3 },
                                    { label: "Download / Telegram URL", key: "urlField", lines: 1 }
                                ]
                                Controls.TextArea {
                                    required property var modelData
                                    objectName: "publish_" + modelData.key
                                    width: publishColumn.width
                                    placeholderText: modelData.label
                                    text: vm[modelData.key]
                                    onTextChanged: if (vm[modelData.key] !== text) vm[modelData.key] = text
                                    wrapMode: TextEdit.Wrap
                                    color: AppTheme.text
                                    placeholderTextColor: AppTheme.muted
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 14
                                    height: Math.max(40, implicitHeight) + (modelData.lines - 1) * 18
                                    background: Rectangle { radius: 10; color: AppTheme.inputFill }
                                }
                            }
                            ZvSwitch {
                                objectName: "publishForce"
                                width: parent.width
                                text: "Force update"
                                checked: vm.force
                                onToggled: vm.force = checked
                            }
                            ZvFilledButton {
                                objectName: "publishButton"
                                width: parent.width
                                enabled: !vm.publishing
                                text: vm.publishing ? "…" : S.publishUpdateAdmin
                                onClicked: vm.publish()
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
        backdrop: body
        titleText: S.appUpdates
        stackIndex: page.stackIndex
        actions: [
            ZvIconButton {
                objectName: "appUpdateRefresh"
                enabled: !vm.loading
                glyph: String.fromCodePoint(0xF021)
                onClicked: vm.refresh()
            }
        ]
    }

    ZvTopSnackBar { id: snack; anchors.fill: parent; z: 1000 }
}
