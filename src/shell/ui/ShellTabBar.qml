pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane
// The floating glass pill of the five tabs.
Item {
    id: bar
    objectName: "shellTabBar"

    property int currentTab: 0
    property Item backdrop: null
    property bool homeBadge: false
    signal tabTapped(int index)

    implicitHeight: 6 + 6 + 56 + 6 + 8

    readonly property var tabs: [
        { glyph: 0xF015, label: S.home },
        { glyph: 0xF14E, label: S.explore },
        { glyph: 0xF008, label: S.clips },
        { glyph: 0xF004, label: S.followed },
        { glyph: 0xF002, label: S.search }
    ]

    // Without the blur the pages' text would show through the glass right behind the labels: a solid
    // backing of the theme's surface takes its place, as under the mini player.
    ZvGlassBacking {
        objectName: "tabBarBacking"
        surface: pill
    }

    GlassSurface {
        id: pill
        objectName: "tabBarPill"
        x: 18
        width: bar.width - 36
        height: 56 + 12
        // Clear of the bottom edge by 8, plus the bar's own 6.
        y: bar.height - 6 - 8 - height
        radius: 32
        padding: 6
        backdrop: bar.backdrop
        look: ChromeLooks.tabBar(GlassStyleState.intensity, AppTheme.isDark)

        Row {
            width: pill.width - 12
            height: 56
            Repeater {
                model: bar.tabs
                Controls.AbstractButton {
                    id: tab
                    required property int index
                    required property var modelData
                    readonly property bool active: index === bar.currentTab
                    // The theme's muted grey: the light theme's is darker, to stay legible on white.
                    readonly property color tone: active ? AppTheme.brand : AppTheme.muted
                    objectName: "tabButton" + index
                    width: parent ? parent.width / 5 : 0
                    height: parent ? parent.height : 0
                    hoverEnabled: true
                    onClicked: bar.tabTapped(index)
                    focusPolicy: Qt.StrongFocus
                    Keys.onReturnPressed: tab.clicked()
                    Keys.onEnterPressed: tab.clicked()
                    ZvFocusRing { shown: tab.visualFocus; anchors.margins: 2; radius: 24 }

                    background: Rectangle {
                        radius: 24
                        color: AppTheme.text
                        opacity: tab.down ? 0.10 : tab.hovered ? 0.05 : 0
                    }
                    contentItem: Column {
                        topPadding: 6
                        spacing: 2
                        Item {
                            width: tab.width
                            height: 24
                            Text {
                                anchors.centerIn: parent
                                text: String.fromCodePoint(tab.modelData.glyph)
                                color: tab.tone
                                font.family: AppTheme.iconFamily
                                font.weight: AppTheme.iconWeight
                                font.pixelSize: 20
                                // The badge sits on the glyph's top corner.
                                Rectangle {
                                    objectName: "homeBadge" + tab.index
                                    visible: tab.index === Routes.HomeTab && bar.homeBadge
                                    width: 8
                                    height: 8
                                    radius: 4
                                    color: AppTheme.live
                                    x: parent.width - 6
                                    y: -2
                                }
                            }
                        }
                        Text {
                            objectName: "tabLabel" + tab.index
                            width: tab.width
                            horizontalAlignment: Text.AlignHCenter
                            text: tab.modelData.label
                            textFormat: Text.PlainText
                            color: tab.tone
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: AppTheme.fontFamily
                            font.pointSize: 10
                            font.weight: tab.active ? Font.ExtraBold : Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
