// What a user sees of the client's windows on the X server's screen (ZV_E2E_PLATFORM=xcb): the
// screen's own pixels set beside each window's painting, so a window hidden behind another,
// never mapped or never drawn there shows as such.
#pragma once

#include <gtest/gtest.h>

#include <QRect>
#include <QString>

#include "support/client_process.h"
#include "support/x_screen.h"

namespace e2e {

// The place of the shown window (or of its control `id`, when not 0) on the screen; empty while
// it is not shown.
QRect placeOnScreen(ClientProcess& client, const QString& window, int id = 0);

// Waits until the screen shows the window (or its control `id`) as it paints itself, over the
// part of it that lies on the screen: no other window covers any of it.
::testing::AssertionResult shownOnScreen(ClientProcess& client, XScreen& screen, const QString& window, int id = 0);

}  // namespace e2e
