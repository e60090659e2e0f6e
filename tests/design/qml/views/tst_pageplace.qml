import QtQuick
import QtTest
import Zelvane.Design
// The embedded page's place in its bar: a long host keeps both ends, a short one shows whole.
Item {
    id: top
    width: 600
    height: 100

    Component {
        id: placeComponent
        ZvPagePlace { font.pixelSize: 14 }
    }

    TestCase {
        name: "PagePlace"
        when: windowShown

        function test_fit_data() {
            return [
                { tag: "long look-alike, narrow", address: "http://accounts.google.com.sign-in.evil.example:18432",
                  room: 220, start: "http://", end: "sign-in.evil.example:18432", whole: false },
                { tag: "long look-alike, secure", address: "accounts.google.com.sign-in.evil.example",
                  room: 180, start: "\u2026", end: "sign-in.evil.example", whole: false },
                { tag: "short", address: "http://127.0.0.2:8470", room: 300, start: "http://", end: ":8470", whole: true },
            ]
        }

        function test_fit(data) {
            const place = createTemporaryObject(placeComponent, top, { address: data.address, room: data.room })
            verify(place)
            compare(place.text === data.address, data.whole)
            verify(place.text.startsWith(data.start), place.text)
            // The host's end, where its own name and port are, always shows.
            verify(place.text.endsWith(data.end), place.text)
            verify(place.implicitWidth <= data.room + 1, place.implicitWidth)
            // Nothing more is cut by the item itself: what the text says is what shows.
            place.width = data.room
            verify(!place.truncated)
        }
    }
}
