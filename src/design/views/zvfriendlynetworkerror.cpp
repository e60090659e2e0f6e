#include "zvfriendlynetworkerror.h"

#include "core/net/apiexception.h"
#include "core/text/s.h"
#include "core/errors/zverror.h"

#include <QStringView>
#include <iterator>

namespace {

// Signs of a dead connection in the message of a certificate or unclassified client failure.
constexpr QStringView offlineInClientMessage[] = {
    u"Failed host lookup",
    u"Network is unreachable",
    u"SocketException",
};

// Signs of a dead connection in anything else's text form, tested in this order, with exact case.
constexpr QStringView offlineInText[] = {
    u"SocketException",
    u"Failed host lookup",
    u"Connection refused",
    u"Network is unreachable",
    u"HandshakeException",
    u"CERTIFICATE",
    u"Connection reset",
    u"timed out",
    u"TimeoutException",
};

// Longer texts are stack traces, HTML pages or dumps: not for the user.
constexpr qsizetype longestShownText = 140;

template<std::size_t N>
bool containsAny(const QString &text, const QStringView (&markers)[N])
{
    for (QStringView marker : markers) {
        if (text.contains(marker, Qt::CaseSensitive))
            return true;
    }
    return false;
}

} // namespace

QString zvFriendlyNetworkError(const ZvError &error, bool persian)
{
    const auto say = [persian](S::Text id) { return S::text(id, persian); };
    using Kind = ZvError::Kind;
    switch (error.kind()) {
    case Kind::ConnectTimeout:
    case Kind::ReceiveTimeout:
        return say(S::Text::connectionTimeout);
    case Kind::BadResponse:
        return error.hasStatus() && *error.status() >= 500 ? say(S::Text::serverUnavailable) : say(S::Text::somethingWentWrong);
    case Kind::Cancelled:
        return say(S::Text::requestCancelled);
    case Kind::ReplyLost:
        return say(S::Text::outcomeUnknown);
    case Kind::ConnectionError:
    case Kind::Socket:
        return say(S::Text::noInternet);
    case Kind::BadCertificate:
    case Kind::NetworkOther:
        if (containsAny(error.message(), offlineInClientMessage))
            return say(S::Text::noInternet);
        break;
    case Kind::None:
    case Kind::Api:
    case Kind::Other:
        break;
    }

    const QString &text = error.textForm();
    if (containsAny(text, offlineInText))
        return say(S::Text::noInternet);
    // A client error that got this far has nothing the user could act on.
    if (error.isNetwork() || text.size() > longestShownText)
        return say(S::Text::somethingWentWrong);

    const QString shown = error.shownText();
    // An error that says nothing still gets a sentence rather than an empty line.
    if (shown.trimmed().isEmpty())
        return say(S::Text::somethingWentWrong);
    return shown;
}

QString zvFriendlyNetworkError(const ZvError &error, const S &s)
{
    return zvFriendlyNetworkError(error, s.isPersian());
}

QString zvFriendlyNetworkError(std::exception_ptr error, const S &s)
{
    return zvFriendlyNetworkError(ZvError::fromException(error), s.isPersian());
}

bool zvInPersianScript(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0600 && u <= 0x06FF) || (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
            return true;
    }
    return false;
}

QString zvInAppLanguage(const QString &text, bool persian, const QString &otherwise)
{
    return zvInPersianScript(text) == persian ? text : otherwise;
}
