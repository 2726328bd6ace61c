// The X server the display-mode journeys run on (under xvfb-run), as a
// second client of it sees it.
#pragma once

#include "tests/journeys/editor/x_client.h"

// Checks that the client reaches an X server with XTest and XFixes whose
// screen is 800 x 600; a fatal failure of the test otherwise.
void DISPLAYMODE_ExpectScreen(CXClient& x);
// Waits until the X server has drawn what the game sent it (its window
// on the X server, its frames).
void DISPLAYMODE_SyncGame();
