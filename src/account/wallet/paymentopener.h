#pragma once

#include "paymentoutcome.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class Navigator;

// Opens the payment page over the page on top and waits for it: the outcome it closed with, or none
// when it was closed any other way (back, Escape). The caller takes its own late-result guard.
QCoro::Task<std::optional<PaymentOutcome>> openPaymentPage(Navigator *navigator, QString url, QString title);
// The same over the app's navigator; none at once without one (code made without the app).
QCoro::Task<std::optional<PaymentOutcome>> openPaymentPage(QString url, QString title);
