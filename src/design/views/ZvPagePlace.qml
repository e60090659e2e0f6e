import QtQuick
// Where a page of the app's own browser is, as an address bar shows it (EmbeddedPage::shownPlace).
// Too long for its room, the host is cut at its start, as browsers cut it: its end, where the
// site's own name and the port are, always shows, so a long name that only starts like the
// sign-in provider's ("accounts.example.com.sign-in.other.example") cannot pass for it; "http://"
// in front (a page that is not secure) stays too.
Text {
    id: place

    // The place as EmbeddedPage::shownPlace gives it.
    property string address: ""
    // The most it may take; it is as wide as its text when that is shorter.
    property real room: 0

    readonly property string marker: address.startsWith("http://") ? "http://" : ""

    TextMetrics {
        id: markerWidth
        font: place.font
        text: place.marker
    }
    TextMetrics {
        id: host
        font: place.font
        text: place.address.substring(place.marker.length)
        elide: Text.ElideLeft
        elideWidth: Math.max(0, place.room - markerWidth.advanceWidth)
    }

    text: room > 0 ? marker + host.elidedText : address
    textFormat: Text.PlainText
    maximumLineCount: 1
    elide: Text.ElideLeft
}
