#pragma once
// The stop signals: SIGTERM and SIGINT (Ctrl+C) ask the game to end as it does on its own exit.

namespace Platform
{
// The handler only notes the request, which the main loop reads on its next pass. A second
// signal while the first is still pending ends the process at once with the signal's default
// action.
void installStopSignalHandlers();
bool isStopRequested();
// Clears a noted request (for tests).
void clearStopRequest();
}
