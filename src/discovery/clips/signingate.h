#pragma once

#include <QCoroTask>

// Opens the sign-in page and completes when it has closed, answering whether someone is signed in
// then. Answers at once when a user is already signed in.
QCoro::Task<bool> askForSignIn(QString from);
