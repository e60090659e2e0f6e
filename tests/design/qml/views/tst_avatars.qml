import QtQuick
import QtTest
import Zelvane.Core
import Zelvane.Design
// Avatars, badges and brand buttons, in both themes and both directions.
Item {
    id: top
    width: 620
    height: 300

    Component {
        id: sceneComponent

        Rectangle {
            id: scene
            width: 620
            height: 300
            color: AppTheme.background
            LayoutMirroring.enabled: LocaleState.isPersian
            LayoutMirroring.childrenInherit: true

            property alias pictured: pictured
            property alias badgesRow: badgesRow
            property alias brands: brands

            Column {
                x: 16
                y: 16
                spacing: 18

                Row {
                    spacing: 14
                    UserAvatar { id: pictured; objectName: "pictured"; radius: 24; name: "sara"; imageUrl: siteUrl + "/avatar.png" }
                    UserAvatar { radius: 24; name: LocaleState.isPersian ? "  زهرا " : "  omid " }
                    UserAvatar { radius: 24; name: ""; }
                    UserAvatar { radius: 24; name: "admin"; adminBadge: true }
                    UserAvatar { radius: 24; name: "ali"; adminBadge: true; imageUrl: siteUrl + "/avatar.png" }
                    UserAvatar { radius: 14; name: "broken"; imageUrl: siteUrl + "/missing.png" }
                }

                Row {
                    spacing: 8
                    Text {
                        text: LocaleState.isPersian ? "کانال رسمی زلوان" : "Zelvane official"
                        textFormat: Text.PlainText
                        color: AppTheme.text
                        font.pixelSize: 16
                        font.weight: 700
                    }
                    VerifiedTick { anchors.verticalCenter: parent.verticalCenter; partner: true }
                    Text {
                        text: LocaleState.isPersian ? "استریمر" : "streamer"
                        textFormat: Text.PlainText
                        color: AppTheme.text
                        font.pixelSize: 16
                    }
                    VerifiedTick { anchors.verticalCenter: parent.verticalCenter; streamer: true }
                }

                Row {
                    spacing: 8
                    Text {
                        text: LocaleState.isPersian ? "مهسا:" : "mahsa:"
                        textFormat: Text.PlainText
                        color: "#FFB020"
                        font.pixelSize: 15
                        font.weight: 700
                    }
                    ChatBadgesRow {
                        id: badgesRow
                        anchors.verticalCenter: parent.verticalCenter
                        isStreamer: true
                        isMod: true
                        isVip: true
                        isSubscriber: true
                        subBadge: "gold.png"
                        siteBadges: "img:/b/pro.png|#8B5CF6|Pro|vip;;|#22C55E|Fan|fan;;img:/b/missing.png|#EF4444|Gone|x"
                    }
                    ChatBadgesRow {
                        anchors.verticalCenter: parent.verticalCenter
                        isSubscriber: true
                        siteBadges: "||Partner|partner;;||S|streamer"
                    }
                }

                Row {
                    id: brands
                    spacing: 10
                    Repeater {
                        model: ["instagram", "youtube", "tiktok", "twitter", "telegram", "discord", "twitch", "spotify", "kick", "Instagram"]
                        SocialBrandButton { kind: modelData; url: "https://example.com/" + modelData }
                    }
                }
            }
        }
    }

    Component {
        id: avatarComponent
        UserAvatar { radius: 14 }
    }
    Component {
        id: rowComponent
        ChatBadgesRow {}
    }
    Component {
        id: brandComponent
        SocialBrandButton {}
    }
    Component {
        id: tickComponent
        VerifiedTick {}
    }

    TestCase {
        name: "Avatars"
        when: windowShown

        function init() {
            ThemeState.mode = ThemeState.Dark
            LocaleState.isPersian = false
            openedLinks.clear()
        }
        function cleanupTestCase() {
            init()
        }

        function picturesSettled(row) {
            for (let i = 0; i < row.children.length; ++i) {
                const badge = row.children[i]
                if (badge.objectName !== "badgeSitePicture" && badge.objectName !== "badgeSubscriberPicture")
                    continue
                const picture = badge.item.children[0]
                if (!picture.ready && !picture.failed)
                    return false
            }
            return true
        }

        function test_initials_data() {
            return [
                { tag: "trimmed", name: "  sara ", initial: "S" },
                { tag: "empty", name: "", initial: "?" },
                { tag: "persian", name: "زهرا", initial: "ز" },
            ]
        }
        function test_initials(data) {
            const avatar = createTemporaryObject(avatarComponent, top, { name: data.name })
            const initial = findChild(avatar, "avatarInitial")
            compare(initial.text, data.initial)
            compare(initial.textFormat, Text.PlainText)
            verify(findChild(avatar, "avatarFallback").visible)
            compare(avatar.width, 28)
        }

        function test_pictureLoadsOrFallsBack() {
            const loaded = createTemporaryObject(avatarComponent, top, { name: "sara", imageUrl: siteUrl + "/avatar.png" })
            // Decoded at 4 · r: 56 px for a 14 px avatar.
            compare(findChild(loaded, "avatarPicture").decodeWidth, 56)
            tryVerify(() => loaded.pictureShown, 10000, "the picture arrives from the fake site")
            verify(!findChild(loaded, "avatarFallback").visible)

            const failed = createTemporaryObject(avatarComponent, top, { name: "sara", imageUrl: siteUrl + "/missing.png" })
            tryVerify(() => findChild(failed, "avatarPicture").failed, 10000, "the missing picture fails")
            verify(findChild(failed, "avatarFallback").visible)

            // Never anything but http(s): the fallback at once.
            const local = createTemporaryObject(avatarComponent, top, { name: "x", imageUrl: "file:///etc/hostname" })
            verify(findChild(local, "avatarPicture").failed)
            compare(findChild(local, "avatarPicture").source, "")
        }

        function test_adminBadgeSizes() {
            const avatar = createTemporaryObject(avatarComponent, top, { name: "a", adminBadge: true, radius: 20 })
            compare(avatar.width, 42)
            fuzzyCompare(avatar.pictureSize, 42 - 2 * 3.1, 0.001)
            const shield = findChild(avatar, "avatarShield")
            fuzzyCompare(shield.width, 19, 0.001)
            compare(shield.x + shield.width, 43)
            // The corner stays bottom-right in right-to-left layouts.
            LocaleState.isPersian = true
            compare(shield.x + shield.width, 43)
        }

        function test_badgeRowOrderAndSide() {
            const row = createTemporaryObject(rowComponent, top, {
                isStreamer: true, isMod: true, isVip: false, isSubscriber: true,
                siteBadges: "||Fan|fan;;||Aff|affiliate"
            })
            compare(row.badges.map(b => b.lookName), ["StreamerPill", "ModeratorTile", "SubscriberTile", "SiteStar"])
            // The first badge stands at the right end, in both directions.
            for (const persian of [false, true]) {
                LocaleState.isPersian = persian
                const first = findChild(row, "badgeStreamerPill")
                const last = findChild(row, "badgeSiteStar")
                verify(first.x > last.x)
                compare(first.x + first.width, row.width)
            }
            const empty = createTemporaryObject(rowComponent, top)
            compare(empty.width, 0)
            compare(empty.height, 0)
        }

        function test_partnerHidesTheStreamerPill() {
            const row = createTemporaryObject(rowComponent, top, { isStreamer: true, siteBadges: "||P|partner;;||S|streamer" })
            compare(row.badges.map(b => b.lookName), ["PartnerSeal"])
            // Badges parsed beforehand, as a chat row holds them: without a partner the author's own
            // pill stays, and the site's streamer badge doesn't add a second one.
            row.siteBadges = ZvWidgets.parseSiteBadges("||S|streamer;;img:/b/pro.png|#8B5CF6|Pro|vip")
            compare(row.badges.map(b => b.lookName), ["StreamerPill", "SitePicture"])
            compare(row.badges[1].imageUrl, siteUrl + "/b/pro.png")
        }

        function test_verifiedTick() {
            const none = createTemporaryObject(tickComponent, top)
            compare(none.width, 0)
            const partner = createTemporaryObject(tickComponent, top, { partner: true, streamer: true })
            verify(findChild(partner, "partnerBadge") !== null)
            compare(partner.width, 15)
            const streamer = createTemporaryObject(tickComponent, top, { streamer: true })
            verify(findChild(streamer, "streamerBadge") !== null)
        }

        function test_brandButtons_data() {
            return [
                { tag: "twitter is X", kind: "twitter", label: "X", color: "#1DA1F2", glyph: true },
                { tag: "kick is a letter", kind: "kick", label: "Kick", color: "#53FC18", glyph: false },
                { tag: "capitals unmatched", kind: "Instagram", label: "Link", color: "#1E56F5", glyph: true },
            ]
        }
        function test_brandButtons(data) {
            const button = createTemporaryObject(brandComponent, top, { kind: data.kind })
            compare(button.label, data.label)
            verify(Qt.colorEqual(button.meta.color, data.color))
            compare(findChild(button, "brandGlyph").visible, data.glyph)
            compare(findChild(button, "brandLetter").visible, !data.glyph)
            if (!data.glyph)
                compare(findChild(button, "brandLetter").text, "K")
            compare(button.width, 48)
        }

        function test_brandFillByTheme() {
            const button = createTemporaryObject(brandComponent, top, { kind: "telegram" })
            const disc = findChild(button, "brandDisc")
            fuzzyCompare(disc.color.a, 0.22, 0.005)
            ThemeState.mode = ThemeState.Light
            fuzzyCompare(disc.color.a, 0.14, 0.005)
        }

        function test_brandTapOpensOnlyWebAddresses() {
            const button = createTemporaryObject(brandComponent, top, { kind: "telegram", url: "https://t.me/sara" })
            let taps = 0
            button.tap.connect(() => taps += 1)
            mouseClick(button)
            compare(taps, 1)
            compare(openedLinks.urls, ["https://t.me/sara"])
            button.url = "file:///etc/passwd"
            mouseClick(button)
            compare(taps, 2)
            compare(openedLinks.urls.length, 1)
            // The corner of the square is outside the circle.
            mouseClick(button, 2, 2)
            compare(taps, 2)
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
            const scene = createTemporaryObject(sceneComponent, top)
            tryVerify(() => scene.pictured.pictureShown, 10000, "the sample picture arrives")
            // ... and every badge picture has loaded or failed over to its fallback.
            tryVerify(() => picturesSettled(scene.badgesRow), 10000, "badge pictures settle")
            const shot = grabImage(scene)
            shot.save(screenshotDir + "/widgets_avatars_" + data.tag + ".png")
            // The loaded picture is drawn: its green shows at the avatar's left edge area.
            const k = shot.width / scene.width
            const p = scene.pictured.mapToItem(scene, 12, 24)
            const c = shot.pixel(p.x * k, p.y * k)
            verify(c.g > 0.5 && c.r < 0.3, "green picture at " + p.x + "," + p.y + ": " + c)
        }
    }
}
