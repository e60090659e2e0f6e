import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// The emoji picker over the whole app: Unicode emoji, the site's emoji, GIFs (for viewers with
// access) and the subscriber packs. `picked(text)` with the emoji itself or its ":name:" token; the
// catalogues are read once, when the sheet opens.
ZvGlassDialog {
    id: sheet
    objectName: "emojiPicker"

    property EmojiCatalogue catalogue: null
    signal picked(string text)

    // Read when the sheet opens, not followed while it is open.
    property var siteItems: []
    property var gifItems: []
    property var packs: []
    property bool gifTab: false
    readonly property var tabs: gifTab ? ["emoji", "site", "gif", "sub"] : ["emoji", "site", "sub"]

    // Across a narrow window; over the chat column (always on the right) of a wide one, so the cells
    // keep a size a pointer is meant for.
    width: parent ? Math.min(parent.width - 24, 456) : 400
    x: parent ? parent.width - width - 12 : 12
    height: Math.min(420, parent ? parent.height - 24 : 420)
    y: parent ? parent.height - height - 12 : 0

    onAboutToShow: {
        siteItems = catalogue ? catalogue.siteEmojis : []
        gifItems = catalogue ? catalogue.membershipGifs : []
        packs = catalogue ? catalogue.streamerPacks : []
        gifTab = catalogue ? catalogue.showGifTab : false
        tabBar.currentIndex = 0
    }

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    function choose(text) {
        sheet.picked(text)
        sheet.close()
    }

    ZvTabRow {
        id: tabBar
        objectName: "emojiTabs"
        x: 12
        y: 8
        width: parent.width - 24
        tabMinWidth: 72
        labels: sheet.tabs.map(key => key === "emoji" ? S.emojiTab : key === "site" ? S.siteTab
                                     : key === "gif" ? S.gifTab : S.sub)
        names: sheet.tabs.map(key => "emojiTab_" + key)
    }

    Loader {
        objectName: "emojiPage"
        x: 8
        y: tabBar.y + tabBar.height + 6
        width: parent.width - 16
        height: parent.height - y - 8
        readonly property string tab: sheet.tabs[Math.max(0, Math.min(tabBar.currentIndex, sheet.tabs.length - 1))]
        sourceComponent: tab === "emoji" ? unicodePage : tab === "site" ? sitePage : tab === "gif" ? gifPage : subPage
    }

    // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
    // qmllint disable unqualified
    Component {
        id: unicodePage
        GridView {
            objectName: "emojiUnicodeGrid"
            clip: true
            cellWidth: width / 8
            cellHeight: 46
            model: sheet.catalogue ? sheet.catalogue.unicodeEmojis : []
            delegate: Controls.AbstractButton {
                id: unicodeKey
                required property string modelData
                width: (GridView.view as GridView).cellWidth
                height: 46
                onClicked: sheet.choose(modelData)
                contentItem: Text {
                    text: unicodeKey.modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: "Noto Color Emoji"
                    font.pixelSize: 24
                }
                background: Rectangle { radius: 8; color: AppTheme.text; opacity: unicodeKey.hovered ? 0.08 : 0 }
            }
        }
    }
    // qmllint enable unqualified
    // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
    Component { id: sitePage; EmojiGrid { items: sheet.siteItems; columns: 6; onPick: (name) => sheet.choose(sheet.catalogue.token(name)) } } // qmllint disable unqualified
    Component { id: gifPage; EmojiGrid { items: sheet.gifItems; columns: 4; onPick: (name) => sheet.choose(sheet.catalogue.token(name)) } } // qmllint disable unqualified
    // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
    // qmllint disable unqualified
    Component {
        id: subPage
        Item {
            Text {
                objectName: "subEmojisLocked"
                visible: sheet.packs.length === 0
                anchors.centerIn: parent
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: S.subEmojisLocked
                textFormat: Text.PlainText
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
            ListView {
                objectName: "subEmojiPacks"
                anchors.fill: parent
                visible: sheet.packs.length > 0
                clip: true
                topMargin: 8
                bottomMargin: 8
                spacing: 14
                model: sheet.packs
                delegate: Column {
                    id: pack
                    required property var modelData
                    width: ListView.view.width
                    spacing: 8
                    Row {
                        width: parent.width
                        spacing: 10
                        UserAvatar { radius: 14; imageUrl: pack.modelData.avatarUrl; name: pack.modelData.name }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.parent.width - 48)
                            text: pack.modelData.isOwn ? S.yourChannel : pack.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            font.bold: true
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: packGrid.height + 12
                        radius: 14
                        color: AppTheme.trayFill
                        Grid {
                            id: packGrid
                            x: 6
                            y: 6
                            columns: 6
                            spacing: 4
                            readonly property real cell: (parent.width - 12 - 5 * spacing) / 6
                            Repeater {
                                model: pack.modelData.emojis
                                Controls.AbstractButton {
                                    id: packKey
                                    required property var modelData
                                    width: packGrid.cell
                                    height: packGrid.cell
                                    onClicked: sheet.choose(sheet.catalogue.token(modelData.name))
                                    contentItem: Image {
                                        anchors.fill: parent
                                        anchors.margins: 4
                                        source: ZvWidgets.imageSource(packKey.modelData.url)
                                        sourceSize.width: 64
                                        sourceSize.height: 64
                                        fillMode: Image.PreserveAspectFit
                                        asynchronous: true
                                    }
                                    background: Rectangle { radius: 8; color: AppTheme.text; opacity: packKey.hovered ? 0.08 : 0 }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
