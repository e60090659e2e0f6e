#pragma once

class MainWindow;

// For the end-to-end tests that run the built program, off unless ZELVANE_TEST_OPEN is set: once the
// shell shows, opens a page the way its button does, so that a test outside the program reaches it
// without pressing through the screens before it.
//   ZELVANE_TEST_OPEN=external-sign-in   the sign-in screen, then its external sign-in page
//   ZELVANE_TEST_OPEN=buy-zelo:<card>     Buy Zelo, then the Buy button of that card (from 0): the
//                                         payment page on the new order's gateway page
// Says "zelvane: test open <what>" on standard error once it has pressed, and "zelvane: test open
// failed" when the page's button did not come within 30 s. Nothing else of the app changes.
namespace TestOpen {
void installIfAsked(MainWindow *window);
}
