import QtQuick
import Zelvane.Core
import Zelvane.Design
// A picture cut to rounded corners: a network one (`url`), loaded through the app's image cache and
// decoded at `decodeWidth` pixels, or one of the app's own (`source` set to a qrc: address). Only http
// and https urls load; anything else counts as failed, so the caller's fallback shows.
Item {
    id: root

    property string url: ""
    property real radius: 0
    property int decodeWidth: Math.round(2 * width)
    property int fillMode: Image.PreserveAspectCrop
    // Only the upper corners rounded: the picture at the top of a card.
    property bool squareBottom: false
    property string source: ZvWidgets.imageSource(url)
    readonly property alias status: image.status
    readonly property bool ready: image.status === Image.Ready
    readonly property bool failed: source === "" || image.status === Image.Error
    // Drawn without shaders (the software renderer): the painter cuts the corners instead.
    property bool software: GraphicsInfo.api === GraphicsInfo.Software

    // The shader's cut reaches a radius below a square-bottomed picture; this clip cuts it off.
    clip: squareBottom && !software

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
        width: parent.width
        height: parent.height + (root.squareBottom ? root.radius : 0)
        visible: root.ready && !root.software
        image: image
        radius: root.radius
    }
    Loader {
        anchors.fill: parent
        active: root.software
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: ZvRoundedPicture {
            objectName: "roundedPicture"
            visible: root.ready
            source: root.source
            decodeWidth: root.decodeWidth
            radius: root.radius
            fillMode: root.fillMode
            squareBottom: root.squareBottom
        }
        // qmllint enable unqualified
    }
}
