pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Core
import Zelvane.Design
// The blur of one backdrop, shared by every glass surface over it (see GlassBackdrop): the backdrop
// captured at one texel per logical pixel; blurred across and down by `prefilter` while shrinking to
// the coarse level; then, for each sigma in `branches`, blurred the rest of the way there. Nothing
// here is drawn; the surfaces sample outputFor(sigma).
Item {
    id: shared

    property Item backdrop
    property rect captureRect
    property size captureSize
    property size blurSize
    property glassKernel prefilter
    // [{ sigma, kernel }], one per sigma the surfaces ask for
    property var branches: []

    function outputFor(sigma) {
        for (let i = 0; i < branchRepeater.count; ++i) {
            const branch = branchRepeater.itemAt(i)
            if (branch && Math.abs(branch.sigma - sigma) < 0.005)
                return branch.output
        }
        return null
    }

    component BlurPass: ShaderEffect {
        property var src
        property vector2d texel
        property glassKernel kernel
        property size outputSize
        readonly property real centre: kernel.centre
        readonly property vector4d offsetsA: kernel.offsetsA
        readonly property vector4d offsetsB: kernel.offsetsB
        readonly property vector4d weightsA: kernel.weightsA
        readonly property vector4d weightsB: kernel.weightsB
        visible: false
        width: outputSize.width
        height: outputSize.height
        fragmentShader: "shaders/glassblur.frag.qsb"
        layer.enabled: true
        layer.smooth: true
        layer.textureSize: outputSize
    }

    ShaderEffectSource {
        id: capture
        visible: false
        sourceItem: shared.backdrop
        sourceRect: shared.captureRect
        textureSize: shared.captureSize
        live: true
        smooth: true
    }

    BlurPass {
        id: shrinkAcross
        src: capture
        texel: Qt.vector2d(1 / Math.max(1, shared.captureSize.width), 0)
        kernel: shared.prefilter
        outputSize: Qt.size(shared.blurSize.width, shared.captureSize.height)
    }

    BlurPass {
        id: shrinkDown
        src: shrinkAcross
        texel: Qt.vector2d(0, 1 / Math.max(1, shared.captureSize.height))
        kernel: shared.prefilter
        outputSize: shared.blurSize
    }

    Repeater {
        id: branchRepeater
        model: shared.branches

        Item {
            id: branch
            required property var modelData
            readonly property real sigma: modelData.sigma
            readonly property Item output: down

            BlurPass {
                id: across
                src: shrinkDown
                texel: Qt.vector2d(1 / Math.max(1, shared.blurSize.width), 0)
                kernel: branch.modelData.kernel
                outputSize: shared.blurSize
            }

            BlurPass {
                id: down
                src: across
                texel: Qt.vector2d(0, 1 / Math.max(1, shared.blurSize.height))
                kernel: branch.modelData.kernel
                outputSize: shared.blurSize
            }
        }
    }
}
