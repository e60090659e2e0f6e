// The links the app is opened with (the command line, a second start, the desktop's scheme handler)
// and the payloads of tapped notices.
#include "fuzzsupport.h"
#include "shell/deeplinkrouter.h"

ZV_FUZZ_TARGET
{
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    for (const DeepLinkAction &action : {DeepLinkRouter::route(text, QStringLiteral("https://zelvane.example")),
                                         DeepLinkRouter::route(text, QString()), DeepLinkRouter::routeTap(text)}) {
        switch (action.kind) {
        case DeepLinkAction::Live:
        case DeepLinkAction::Profile:
            // A name to open is never blank.
            if (action.username.trimmed().isEmpty())
                __builtin_trap();
            break;
        case DeepLinkAction::Tab:
            if (action.tab != Routes::ExploreTab && action.tab != Routes::ClipsTab)
                __builtin_trap();
            break;
        case DeepLinkAction::Clip:
            if (action.clipId <= 0)
                __builtin_trap();
            break;
        case DeepLinkAction::AppUpdate:
        case DeepLinkAction::Ignore:
            break;
        }
    }
    return 0;
}
