import QtQuick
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
    readonly property bool software: GraphicsInfo.api === GraphicsInfo.Software

    Image {
        id: image
        anchors.fill: parent
        // Drawn through the rounded cut below; by itself (square) where no shaders are drawn.
        visible: root.ready && root.software
        source: root.source
        sourceSize.width: root.decodeWidth
        fillMode: root.fillMode
        asynchronous: true
        smooth: true
    }
    ZvImageCut {
        anchors.fill: parent
        visible: root.ready && !root.software
        image: image
        radius: root.radius
    }
}
