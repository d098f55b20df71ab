#pragma once

#include <QString>

// The signals that end a run early. They are not errors: each is thrown where the reason arose,
// after that place has logged it, carries nothing, and is caught by the run driver's end blocks,
// which close and convert the table so far and write the log without showing a message.
// Anything derived from std::exception, by contrast, is an error whose text the user sees.

namespace orgvizor {

// A stop request (the stop button, closing the window, a signal to the headless program).
struct RunStopped {};

// No sign-in: the run ends before a table is opened. The reason is empty when the service
// refused the account (a wrong login or password), else the error that ended the sign-in.
struct SignInFailed {
    QString reason;
};

// A card lacks the company's state, so the account has no access to the data: the run ends
// after the rows written so far.
struct CardAccessMissing {};

// No taxpayer numbers to search: the run ends before a table is opened. The reason is the run's
// end's, in the user's words.
struct NothingToSearch {
    QString reason;
};

}  // namespace orgvizor
