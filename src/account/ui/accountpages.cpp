/*
 * Ties each account route to the QML file that shows it and prepares the web engine's shared
 * context when the payment page is opening. The files are given as resource addresses in plain
 * text, so the compiler does not notice when a QML file is moved or renamed: the address here has
 * to change with it.
 */
#include "accountpages.h"

#include "core/navigation/navigator.h"
#include "platform/window/webenginegl.h"

// Only the payment route gets an opening hook besides its page, so opening another page registered
// here does not ask for the shared context.
void registerAccountPages(Navigator &navigator)
{
    navigator.registerPage(Routes::UserProfile, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Account/UserProfileScreen.qml")));
    navigator.registerPage(Routes::OwnProfile, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Account/ProfileScreen.qml")));
    navigator.registerPage(Routes::EditProfile, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Account/EditProfileScreen.qml")));
    navigator.registerPage(Routes::Wheel, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Account/wheel/WheelScreen.qml")));
    navigator.registerPage(Routes::Payment, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Account/wallet/PaymentPage.qml")));
    // The payment page's QML loads the web engine.
    navigator.onOpening(Routes::Payment, [](const QVariantMap &) { WebEngineGl::ensureShareContext(); });
    navigator.registerPage(Routes::BuyZelo, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Account/wallet/BuyZeloScreen.qml")));
    navigator.registerPage(Routes::Activity, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Account/wallet/ActivityScreen.qml")));
    navigator.registerPage(Routes::Membership, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Account/membership/ZeloMembershipScreen.qml")));
    navigator.registerPage(Routes::Subscribe, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Account/subscriptions/SubscribeScreen.qml")));
}
