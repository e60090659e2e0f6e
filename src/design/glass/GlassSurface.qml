import QtQuick
import Zelvane.Core
import Zelvane.Design
// What GlassPanel and ZvGlassBox share: a rounded box that blurs its backdrop (when the effects
// switch allows), then draws its shadow, diagonal gradient fill and 1 px border, then its content,
// all clipped to the rounded box. The look (numbers) comes from the surface that uses this.
//
// `backdrop` is the item whose drawing lies behind the surface, e.g. the page under a sheet. It must
// not contain the surface itself; without one the surface keeps its colours and draws no blur.
Item {
    id: root

    default property alias child: content.data
    readonly property alias contentItem: content
    property real radius: 16
    property real padding: 12
    property real leftPadding: padding
    property real rightPadding: padding
    property real topPadding: padding
    property real bottomPadding: padding
    property real margin: 0
    property Item backdrop: null
    // Content is clipped to the box's rectangle; this clips it to the rounded corners too, at the
    // cost of a texture, for content that reaches into the corners (an image filling the box).
    property bool clipContent: false
    property var look

    // Drawn without shaders (the software renderer); settable so the stand-in can be looked at anywhere.
    property bool software: GraphicsInfo.api === GraphicsInfo.Software
    // A hidden surface (or one under a hidden parent) takes no part in its backdrop's blur.
    readonly property bool blurring: visible && ZvFx.useBackdropBlur && backdrop !== null && !software
                                     && look.blurSigma > 0
    readonly property Item firstChild: content.children.length > 0 ? content.children[0] : null

    implicitWidth: 2 * margin + leftPadding + rightPadding + (firstChild ? firstChild.implicitWidth : 0)
    implicitHeight: 2 * margin + topPadding + bottomPadding + (firstChild ? firstChild.implicitHeight : 0)

    function rgba(c) {
        return Qt.vector4d(c.r, c.g, c.b, c.a)
    }

    Item {
        id: box
        objectName: "glassBox"
        anchors.fill: parent
        anchors.margins: root.margin

        Loader {
            id: blurLayer
            objectName: "glassBlur"
            anchors.fill: parent
            active: root.blurring
            sourceComponent: blurComponent
        }

        ShaderEffect {
            id: decoration
            objectName: "glassDecoration"
            anchors.fill: parent
            visible: !root.software
            readonly property var gradient: root.look.gradient
            property size size: Qt.size(width, height)
            property real radius: root.radius
            property real aa: 1 / Math.max(1, Screen.devicePixelRatio)
            property real fill: root.look.fillOpacity
            property real stops: gradient.length
            property vector4d c0: root.rgba(gradient[0])
            property vector4d c1: root.rgba(gradient[1])
            property vector4d c2: root.rgba(gradient[Math.min(2, gradient.length - 1)])
            property vector4d border: root.rgba(root.look.border)
            property vector4d shadow: root.look.hasShadow ? root.rgba(root.look.shadow) : Qt.vector4d(0, 0, 0, 0)
            property real shadowSigma: root.look.shadowSigma
            property real shadowOffset: root.look.shadowOffsetY
            fragmentShader: "shaders/glassdecor.frag.qsb"
        }

        // The software renderer draws no shaders: a vertical gradient of the look's first and last
        // colours and the border stand in.
        Loader {
            objectName: "glassSoftwareFill"
            anchors.fill: parent
            active: root.software
            // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
            // qmllint disable unqualified
            sourceComponent: Rectangle {
                function faded(c) {
                    return Qt.rgba(c.r, c.g, c.b, c.a * root.look.fillOpacity)
                }
                radius: root.radius
                border.width: 1
                border.color: root.look.border
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: faded(root.look.gradient[0])
                    }
                    GradientStop {
                        position: 1
                        color: faded(root.look.gradient[root.look.gradient.length - 1])
                    }
                }
            }
            // qmllint enable unqualified
        }

        Item {
            id: clipper
            anchors.fill: parent
            clip: !root.clipContent
            layer.enabled: root.clipContent && !root.software
            layer.samplerName: "src"
            // In a file Qt 6.4 cannot make Bound (its Loader, header or footer): this reads the file's ids.
            // qmllint disable unqualified
            layer.effect: ShaderEffect {
                property vector4d uvMap: Qt.vector4d(1, 1, 0, 0)
                property real fitted: 0
                property size size: Qt.size(width, height)
                property real radius: root.radius
                property real aa: 1 / Math.max(1, Screen.devicePixelRatio)
                fragmentShader: "shaders/glassimage.frag.qsb"
            }
            // qmllint enable unqualified

            Item {
                id: content
                anchors.fill: parent
                anchors.leftMargin: root.leftPadding
                anchors.rightMargin: root.rightPadding
                anchors.topMargin: root.topPadding
                anchors.bottomMargin: root.bottomPadding
            }
        }
    }

    // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
    // qmllint disable unqualified
    Component {
        id: blurComponent

        // The shared blur of the backdrop, cut to the rounded box.
        Item {
            readonly property alias tracker: tracker

            GlassBackdrop {
                id: tracker
                target: box
                backdrop: root.backdrop
                sigma: root.look.blurSigma
            }

            Loader {
                anchors.fill: parent
                active: tracker.source !== null && tracker.viewRect.width > 0 && tracker.viewRect.height > 0
                sourceComponent: ShaderEffect {
                    property var src: tracker.source
                    property vector4d uvMap: {
                        const v = tracker.viewRect
                        return Qt.vector4d(width / v.width, height / v.height, -v.x / v.width, -v.y / v.height)
                    }
                    property real fitted: 0
                    property size size: Qt.size(width, height)
                    property real radius: root.radius
                    property real aa: 1 / Math.max(1, Screen.devicePixelRatio)
                    fragmentShader: "shaders/glassimage.frag.qsb"
                }
            }
        }
    }
    // qmllint enable unqualified
}
