#pragma once

#include <QString>
#include <array>

// The cheer sheet's rules that need no screen: the amounts it offers, how a typed amount reads, which
// amount a press sends, and what the message may hold. Nothing leaves the client before these said yes.
namespace CheerRules {

// The amounts offered, in this order.
inline constexpr std::array<qint64, 6> presets{100, 250, 500, 1000, 5000, 10000};
inline constexpr qint64 minAmount = 1;
// A typed amount is at least this.
inline constexpr qint64 minCustom = 100;
// The largest whole number a JSON number carries exactly; the service answers for the balance.
inline constexpr qint64 maxAmount = (qint64(1) << 53) - 1;
// Characters of the message, as the message field counts them.
inline constexpr int messageMax = 200;

bool isPreset(qint64 amount);

// A typed amount: trimmed, then nothing but digits (Latin, Persian or Arabic-Indic, also mixed; no
// sign, separator or fraction) making a number from minAmount to maxAmount. 0 for anything else.
qint64 parseAmount(const QString &text);

// Why a press sends nothing.
enum class Problem {
    None,
    PickAmount, // no preset chosen, or Max with no balance
    MinCustom, // a typed amount that is not a whole number of at least minCustom
};

// What one press sends.
struct Amount
{
    qint64 amount = 0;
    bool useMax = false;
    // The amount was typed in.
    bool custom = false;
    // Anything but None: nothing is sent.
    Problem problem = Problem::None;
};

// The amount a press sends. Max sends the whole `balance` (read again just before), whatever else is
// chosen; in custom mode the typed text counts, at least minCustom; otherwise the chosen preset
// (`preset` 0 for none; only the offered amounts count).
Amount amountFor(qint64 preset, bool customMode, const QString &typed, bool useMax, qint64 balance);

// The message as it goes out: plain text on one line (line breaks, tabs and other control characters
// as spaces, direction controls left out; the zero-width non-joiner stays), trimmed, at most
// messageMax characters (never half a surrogate pair).
QString message(const QString &typed);

// A new id for one cheer the user asked for. A retry of that cheer keeps it, so the service can tell
// a repeat after a lost reply from a second cheer.
QString newRequestId();

} // namespace CheerRules
