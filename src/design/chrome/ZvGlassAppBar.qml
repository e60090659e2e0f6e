import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// The floating glass header of a top-level page: a back button when the page can go back, the
// title (a text or any item, e.g. BrandTitle) and the page's action buttons.
//   ZvGlassAppBar { backdrop: content; stackIndex: page.StackView.index; title: BrandTitle { compact: true }
//                   actions: [ ZvIconButton { ... }, MenuAvatarButton { section: GlassMenu.Home } ] }
Item {
    id: bar
    objectName: "glassAppBar"

    property Item title: null
    property string titleText: ""
    property list<Item> actions
    property bool automaticallyImplyLeading: true
    // The page's place on its navigation stack (its StackView.index); above 0 it can go back.
    property int stackIndex: -1
    property Item backdrop: null
    property real topInset: 0
    readonly property bool showsBack: automaticallyImplyLeading && stackIndex > 0
    readonly property color foreground: AppTheme.text

    signal backRequested()

    implicitHeight: topInset + 60
    implicitWidth: 400

    function goBack() {
        Navigator.back()
        bar.backRequested()
    }

    // Without the blur the cards' text would show through the glass right behind the title: a solid
    // backing of the theme's surface takes its place, as under the tab bar.
    ZvGlassBacking {
        objectName: "appBarBacking"
        surface: glass
    }

    GlassSurface {
        id: glass
        objectName: "appBarGlass"
        x: 10
        y: bar.topInset + 4
        width: bar.width - 20
        height: 56
        radius: 22
        padding: 0
        backdrop: bar.backdrop
        look: ChromeLooks.appBar(GlassStyleState.intensity, AppTheme.isDark)

        Item {
            width: glass.width
            height: glass.height

            ZvIconButton {
                id: back
                objectName: "appBarBack"
                visible: bar.showsBack
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 40
                implicitHeight: 40
                glyph: String.fromCodePoint(bar.LayoutMirroring.enabled ? 0xF061 : 0xF060) // arrow-right / arrow-left
                glyphSize: 20
                foreground: bar.foreground
                onClicked: bar.goBack()
            }

            Item {
                id: titleSlot
                anchors.left: back.visible ? back.right : parent.left
                anchors.leftMargin: back.visible ? 8 : 16
                anchors.right: actionRow.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height
                clip: true

                Text {
                    objectName: "appBarTitle"
                    visible: bar.title === null
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    text: bar.titleText
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    color: bar.foreground
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            Row {
                id: actionRow
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0
            }
        }
    }

    // Items given as title and actions are moved into their slots.
    function place() {
        if (bar.title) {
            bar.title.parent = titleSlot
            // Starts on the language's side: anchors follow the layout's mirroring, a plain x doesn't.
            bar.title.anchors.left = titleSlot.left
            bar.title.anchors.verticalCenter = titleSlot.verticalCenter
        }
        for (var i = 0; i < bar.actions.length; ++i)
            bar.actions[i].parent = actionRow
    }
    onTitleChanged: place()
    onActionsChanged: place()
    Component.onCompleted: place()
}
