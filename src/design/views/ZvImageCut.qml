import QtQuick
// An Image's own texture drawn with rounded corners, without a texture (offscreen pass) of its own:
// the box starts where the image does and may be taller or wider than it (to round only some of
// its corners, the image's clip cuts the rest off). The image's fill (stretch, crop or fit, centred)
// is kept; a fitted picture draws nothing around it. Hide the image itself; where no shaders are
// drawn (the software renderer) show the image instead of this.
ShaderEffect {
    id: cut

    property Image image: null
    property real radius: 0

    readonly property real paintedWidth: image ? Math.max(1, image.paintedWidth) : 1
    readonly property real paintedHeight: image ? Math.max(1, image.paintedHeight) : 1

    visible: image !== null && image.status === Image.Ready
    property var src: image
    // texture coordinate = box coordinate (0..1) * xy + zw: the painted picture is centred on the image
    property vector4d uvMap: image ? Qt.vector4d(width / paintedWidth, height / paintedHeight,
                                                 (1 - image.width / paintedWidth) / 2,
                                                 (1 - image.height / paintedHeight) / 2)
                                   : Qt.vector4d(1, 1, 0, 0)
    property real fitted: image && image.fillMode === Image.PreserveAspectFit ? 1 : 0
    property size size: Qt.size(width, height)
    property real aa: 1 / Math.max(1, Screen.devicePixelRatio)
    fragmentShader: "qrc:/qt/qml/Zelvane/Design/glass/shaders/glassimage.frag.qsb"
}
