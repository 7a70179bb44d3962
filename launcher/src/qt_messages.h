// Qt's messages (Qt's own, the web engine's, the modules' warnings) go to the process log while
// it is open, under the tag "Qt": the terminal keeps what the user must know. A fatal message
// reaches the terminal as well, since the program ends with it.
#pragma once

namespace launcher {

// From now on Qt's messages go to the process log (open it first).
void RouteQtMessagesToLog();
// Qt's messages go where they went before RouteQtMessagesToLog (before the log closes).
void RestoreQtMessages();

}  // namespace launcher
