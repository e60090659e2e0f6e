import QtQuick
import QtQuick.Controls.Basic
import Zelvane.Core
import Zelvane.Design
// A round button for one of a channel's social links, in the network's colour with its logo (or
// letter) and its name as tooltip. `kind` is the link's key in the user's social links, matched in
// lower case exactly. With `url` set, a tap also opens it in the browser (http and https only).
//   SocialBrandButton { kind: "telegram"; url: link }
Item {
    id: root

    property string kind: ""
    property string url: ""
    signal tap()

    readonly property var meta: ZvWidgets.brandMeta(kind)
    readonly property string label: meta.label

    implicitWidth: 48
    implicitHeight: 48

    Rectangle {
        id: disc
        objectName: "brandDisc"
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(root.meta.color.r, root.meta.color.g, root.meta.color.b, AppTheme.isDark ? 0.22 : 0.14)
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.meta.color
        opacity: pointer.pressed ? 0.2 : pointer.containsMouse ? 0.1 : 0
    }
    Text {
        objectName: "brandGlyph"
        visible: root.meta.glyph !== ""
        anchors.centerIn: parent
        text: root.meta.glyph
        textFormat: Text.PlainText
        color: root.meta.color
        font.family: root.meta.brandsFont ? AppTheme.brandIconFamily : AppTheme.iconFamily
        font.weight: root.meta.brandsFont ? 400 : AppTheme.iconWeight
        font.pixelSize: 20
    }
    Text {
        objectName: "brandLetter"
        visible: root.meta.glyph === ""
        anchors.centerIn: parent
        text: root.meta.letter
        textFormat: Text.PlainText
        color: root.meta.color
        lineHeightMode: Text.FixedHeight
        lineHeight: 22
        font.family: AppTheme.fontFamily
        font.pixelSize: 22
        font.weight: 900
    }

    MouseArea {
        id: pointer
        objectName: "brandPointer"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        // Presses count only inside the circle.
        containmentMask: QtObject {
            function contains(point: point): bool {
                const r = root.width / 2
                const dx = point.x - r
                const dy = point.y - r
                return dx * dx + dy * dy <= r * r
            }
        }
        onClicked: {
            root.tap()
            if (root.url !== "")
                ZvLinks.openExternal(root.url)
        }
    }

    ToolTip.visible: pointer.containsMouse
    ToolTip.text: label
    ToolTip.delay: 400
}
