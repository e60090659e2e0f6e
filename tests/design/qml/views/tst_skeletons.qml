import QtQuick
import QtTest
import Zelvane.Core
import Zelvane.Design
// Skeleton blocks and the seven layouts, in both themes and both directions.
Item {
    id: top
    width: 1280
    height: 760

    Component {
        id: galleryComponent

        Rectangle {
            id: gallery
            width: 1280
            height: 760
            color: AppTheme.background
            LayoutMirroring.enabled: LocaleState.isPersian
            LayoutMirroring.childrenInherit: true

            property alias list: list

            Row {
                spacing: 8
                padding: 8

                ZvSkeletonList { id: list; objectName: "list"; width: 320; height: 744 }
                Column {
                    width: 300
                    spacing: 16
                    ZvSkeletonSearchList { width: 300; count: 5 }
                    ZvSkeletonInline { width: 300 }
                }
                ZvSkeletonFollowing { width: 320; height: 744 }
                ZvSkeletonProfile { width: 300; height: 744 }
            }
        }
    }

    Component {
        id: secondGalleryComponent

        Rectangle {
            width: 680
            height: 520
            color: AppTheme.background
            LayoutMirroring.enabled: LocaleState.isPersian
            LayoutMirroring.childrenInherit: true
            property alias cards: cards
            property alias settings: settings
            Row {
                spacing: 8
                padding: 8
                ZvSkeletonCards { id: cards; width: 320; height: 500; count: 4 }
                ZvSkeletonSettings { id: settings; width: 320; height: 500 }
            }
        }
    }

    Component {
        id: boxComponent
        ZvSkeletonBox { width: 100; height: 20; radius: 8 }
    }

    Component {
        id: listComponent
        ZvSkeletonList { height: 600 }
    }

    TestCase {
        name: "Skeletons"
        when: windowShown

        function init() {
            ThemeState.mode = ThemeState.Dark
            LocaleState.isPersian = false
        }
        function cleanupTestCase() {
            init()
        }

        function findAll(item, name, out) {
            if (item.objectName === name)
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                findAll(item.children[i], name, out)
            return out
        }

        function test_boxPulsesWithinItsRangeAndStartsAnew() {
            const box = createTemporaryObject(boxComponent, top)
            verify(box.pulsing)
            compare(box.pulse, 0.35)
            waitForRendering(box)
            verify(box.pulse >= 0.35 && box.pulse <= 0.72)
            box.destroy()
            // A block shown again starts from the dim end with an animation of its own.
            const again = createTemporaryObject(boxComponent, top)
            compare(again.pulse, 0.35)
            verify(again.pulsing)
        }

        function test_boxColours_data() {
            return [
                { tag: "dark", mode: ThemeState.Dark, base: 1, max: 0.1008, border: 0.06 },
                { tag: "light", mode: ThemeState.Light, base: 0, max: 0.0576, border: 0.04 },
            ]
        }
        function test_boxColours(data) {
            ThemeState.mode = data.mode
            const box = createTemporaryObject(boxComponent, top)
            box.pulse = box.maxPulse
            compare(box.color.r, data.base)
            fuzzyCompare(box.color.a, data.max, 0.002)
            fuzzyCompare(box.border.color.a, data.border, 0.002)
            compare(box.border.width, 1)
        }

        function test_listMeasures_data() {
            return [
                { tag: "320 px", width: 320, textWidth: 240, bar: 132 },
                { tag: "150 px", width: 150, textWidth: 80, bar: 44 },
            ]
        }
        function test_listMeasures(data) {
            const list = createTemporaryObject(listComponent, top, { width: data.width })
            compare(list.textWidth, data.textWidth)
            compare(list.wFraction(0.55), data.bar)
            const bars = findAll(list, "skeletonTitleBar", [])
            compare(bars.length, 4)
            compare(bars[0].width, data.bar)
            // 16:9 pictures across the width less 16 px on each side.
            const pictures = findAll(list, "skeletonPicture", [])
            compare(pictures[0].width, data.width - 32)
            compare(pictures[0].height, (data.width - 32) * 9 / 16)
            // Short lists can still be pulled.
            compare(list.flickableDirection, Flickable.VerticalFlick)
        }

        // On a wide window the list's skeleton is the cards' grid: two rows of `columns` cards.
        function test_listAsAGrid() {
            const list = createTemporaryObject(listComponent, top, { width: 1264, columns: 3 })
            const cards = findAll(list, "skeletonListCard", [])
            compare(cards.length, 6)
            compare(cards[0].width, (1264 - 32 - 2 * 16) / 3)
            compare(cards[1].x, cards[0].width + 16)
            compare(cards[3].x, cards[0].x)
            verify(cards[3].y > cards[0].y + cards[0].height)
            // The text bars follow one card's column, not the whole width.
            compare(list.textWidth, cards[0].width - 48)
            const pictures = findAll(list, "skeletonPicture", [])
            compare(pictures[0].width, cards[0].width)
        }

        function test_cardsAndSettings() {
            const gallery = createTemporaryObject(secondGalleryComponent, top)
            const titles = findAll(gallery.cards, "skeletonTitleBar", []).filter(b => b.visible)
            compare(titles.length, 1)
            compare(findAll(gallery.cards, "skeletonCard", []).length, 4)
            const blocks = findAll(gallery.settings, "skeletonHeader", []).concat(findAll(gallery.settings, "skeletonTile", []))
            blocks.sort((a, b) => a.y - b.y)
            compare(blocks.map(b => b.objectName),
                    ["skeletonHeader", "skeletonTile", "skeletonTile", "skeletonTile", "skeletonHeader", "skeletonTile"])
            compare(blocks[4].height, 22)
        }

        function test_rightToLeftPutsAvatarsAtTheRight() {
            LocaleState.isPersian = true
            const gallery = createTemporaryObject(galleryComponent, top)
            waitForRendering(gallery)
            const list = gallery.list
            const bar = findAll(list, "skeletonTitleBar", [])[0]
            const barRight = bar.mapToItem(list, bar.width, 0).x
            // The text column ends 16 + 36 + 12 px from the right edge.
            compare(barRight, list.width - 16 - 36 - 12)
        }

        function test_screenshots_data() {
            return [
                { tag: "dark-en", mode: ThemeState.Dark, persian: false },
                { tag: "dark-fa", mode: ThemeState.Dark, persian: true },
                { tag: "light-en", mode: ThemeState.Light, persian: false },
                { tag: "light-fa", mode: ThemeState.Light, persian: true },
            ]
        }
        function test_screenshots(data) {
            ThemeState.mode = data.mode
            LocaleState.isPersian = data.persian
            const gallery = createTemporaryObject(galleryComponent, top)
            waitForRendering(gallery)
            const shot = grabImage(gallery)
            shot.save(screenshotDir + "/widgets_skeletons_" + data.tag + ".png")
            // Blocks show up against the page: a bar's centre differs from the page background.
            const list = gallery.list
            const bar = findAll(list, "skeletonPicture", [])[0]
            const centre = bar.mapToItem(gallery, bar.width / 2, bar.height / 2)
            const background = shot.pixel(2, 2)
            verify(!Qt.colorEqual(shot.pixel(centre.x * shot.width / gallery.width, centre.y * shot.height / gallery.height), background))

            const second = createTemporaryObject(secondGalleryComponent, top)
            waitForRendering(second)
            grabImage(second).save(screenshotDir + "/widgets_skeletons2_" + data.tag + ".png")
        }
    }
}
