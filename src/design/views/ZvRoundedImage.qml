import QtQuick
import Qt5Compat.GraphicalEffects
import Zelvane.Core
import Zelvane.Design
// A network picture cut to rounded corners, loaded through the app's image cache and decoded at
// `decodeWidth` pixels. Only http and https addresses load; anything else counts as failed, so the
// caller's fallback shows.
Item {
    id: root

    property string url: ""
    property real radius: 0
    property int decodeWidth: Math.round(2 * width)
    property int fillMode: Image.PreserveAspectCrop
    readonly property string source: ZvWidgets.imageSource(url)
    readonly property bool ready: image.status === Image.Ready
    readonly property bool failed: source === "" || image.status === Image.Error

    Image {
        id: image
        anchors.fill: parent
        visible: false
        source: root.source
        sourceSize.width: root.decodeWidth
        fillMode: root.fillMode
        asynchronous: true
        smooth: true
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: root.radius
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        visible: root.ready
        source: image
        maskSource: mask
    }
}
