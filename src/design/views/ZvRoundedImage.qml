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
    // Drawn without shaders (the software renderer): the painter cuts the corners instead.
    property bool software: GraphicsInfo.api === GraphicsInfo.Software

    Image {
        id: image
        anchors.fill: parent
        // Never drawn itself: through the rounded cut below, or the painted picture without shaders.
        visible: false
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
    Loader {
        anchors.fill: parent
        active: root.software
        sourceComponent: ZvRoundedPicture {
            objectName: "roundedPicture"
            visible: root.ready
            source: root.source
            decodeWidth: root.decodeWidth
            radius: root.radius
            fillMode: root.fillMode
        }
    }
}
