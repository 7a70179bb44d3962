// The windows of this process that other processes of the same user may reach by message
// (a second launcher looking for the running main window). A window joins the list when it
// is published and leaves it when withdrawn or destroyed.
#pragma once

#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace port {

ZV_API void PublishTopLevelWindow(HWND window);
ZV_API void WithdrawTopLevelWindow(HWND window);
// The published windows that still exist, in publication order.
ZV_API std::vector<HWND> TopLevelWindows();

}  // namespace port
