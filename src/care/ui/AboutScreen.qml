pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// What the service is, what it does, what it is not, and how to reach support. No request, no state.
Item {
    id: page
    objectName: "aboutScreen"

    readonly property int stackIndex: Controls.StackView.index

    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: Navigator.back()
    Keys.onBackPressed: Navigator.back()

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    component Section: GlassPanel {
        padding: 0
        id: section
        property string title: ""
        property string body: ""
        property var bullets: []
        width: parent.width
        height: sectionColumn.implicitHeight + 32
        radius: 20
        Column {
            id: sectionColumn
            x: 16; y: 16
            width: parent.width - 32
            spacing: 8
            Text {
                width: parent.width
                text: section.title
                wrapMode: Text.Wrap
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Black
            }
            Text {
                visible: section.body !== ""
                width: parent.width
                text: section.body
                wrapMode: Text.Wrap
                lineHeight: 1.55
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            Column {
                visible: section.bullets.length > 0
                width: parent.width
                spacing: 6
                Repeater {
                    model: section.bullets
                    Row {
                        required property string modelData
                        width: sectionColumn.width
                        Text {
                            id: dot
                            text: "•  "
                            color: AppTheme.accent
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.Black
                        }
                        Text {
                            width: parent.width - dot.width
                            text: parent.modelData
                            wrapMode: Text.Wrap
                            lineHeight: 1.45
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                        }
                    }
                }
            }
        }
    }

    Item {
        id: content
        anchors.fill: parent

        Flickable {
            id: flick
            objectName: "aboutList"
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
                spacing: 12

                GlassPanel {
                    padding: 0
                    objectName: "aboutHeader"
                    width: parent.width
                    height: headerColumn.implicitHeight + 40
                    radius: 22
                    Column {
                        id: headerColumn
                        x: 20; y: 20
                        width: parent.width - 40
                        spacing: 8
                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            height: 64
                            fillMode: Image.PreserveAspectFit
                            source: "qrc:/qt/qml/Zelvane/Design/assets/brand/logo.png"
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Zelvane"
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 28
                            font.weight: Font.Black
                            font.letterSpacing: -0.6
                        }
                        Text {
                            objectName: "aboutVersion"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Zelvane App - V " + ZvWidgets.appVersion
                            color: AppTheme.muted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: S.aboutIntro
                            wrapMode: Text.Wrap
                            lineHeight: 1.55
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                        }
                    }
                }
                Item { width: 1; height: 2 }
                Section { objectName: "aboutIs"; title: S.aboutIsTitle; body: S.aboutIsBody }
                Section {
                    objectName: "aboutDoes"
                    title: S.aboutDoesTitle
                    bullets: [S.aboutDoes1, S.aboutDoes2, S.aboutDoes3, S.aboutDoes4]
                }
                Section {
                    objectName: "aboutNot"
                    title: S.aboutNotTitle
                    bullets: [S.aboutNot1, S.aboutNot2, S.aboutNot3, S.aboutNot4]
                }
                Section { objectName: "aboutContact"; title: S.aboutContact; body: S.aboutContactBody }
            }
        }
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: content
        titleText: S.aboutZelvane
        stackIndex: page.stackIndex
    }
}
