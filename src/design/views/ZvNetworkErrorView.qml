import QtQuick
import QtQuick.Shapes
import Zelvane.Core
import Zelvane.Design
// The full page a screen shows instead of its content when its first load failed: a no-connection
// mark, a title, one friendly sentence for `error` and a retry button.
//   ZvNetworkErrorView { error: model.error; onRetry: model.reload() }
// `error` is what the screen caught: a ZvError from its view-model, or a text or Error from QML.
Flickable {
    id: root

    property var error
    signal retry()

    readonly property string message: ZvErrors.friendly(error, S.isPersian)

    ZvScrollBehavior.enabled: true
    flickableDirection: Flickable.VerticalFlick
    contentWidth: width
    contentHeight: 72 + column.height + 24
    clip: true

    Column {
        id: column
        y: 72
        width: Math.min(360, root.width - 48)
        x: (root.width - width) / 2

        Item {
            objectName: "errorMark"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 88
            height: 88

            Shape {
                anchors.fill: parent
                layer.enabled: true
                layer.samples: 4

                ShapePath {
                    strokeColor: Qt.rgba(AppTheme.brand.r, AppTheme.brand.g, AppTheme.brand.b, 0.28)
                    strokeWidth: 1
                    fillGradient: LinearGradient {
                        x1: 0; y1: 0
                        x2: 88; y2: 88
                        GradientStop { position: 0; color: Qt.rgba(AppTheme.brand.r, AppTheme.brand.g, AppTheme.brand.b, 0.22) }
                        GradientStop { position: 1; color: Qt.rgba(AppTheme.brand.r, AppTheme.brand.g, AppTheme.brand.b, 0.06) }
                    }
                    startX: 44; startY: 0.5
                    PathArc { x: 44; y: 87.5; radiusX: 43.5; radiusY: 43.5 }
                    PathArc { x: 44; y: 0.5; radiusX: 43.5; radiusY: 43.5 }
                }
            }
            ZvWifiOffMark {
                anchors.centerIn: parent
                size: 40
                cutColor: AppTheme.background
            }
        }
        Item { width: 1; height: 20 }
        Text {
            objectName: "errorTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: S.connectionProblemTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
            font.weight: 800
            font.letterSpacing: -0.3
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "errorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            // A multiple of the font size, not of the font's own line spacing.
            lineHeightMode: Text.FixedHeight
            lineHeight: 14 * 1.45
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
        Item { width: 1; height: 22 }
        ZvFilledButton {
            objectName: "errorRetry"
            width: parent.width
            glyph: ZvGlyphs.rotateRight
            text: S.retry
            onClicked: root.retry()
        }
    }
}
