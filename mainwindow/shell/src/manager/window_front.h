// Raising the manager's windows: to the foreground (activated) and to the top of the
// z-order.
#pragma once

class CWnd;

namespace homedeck {

void BringToForeground(CWnd* window);
void BringToTop(CWnd* window);
// Restores a minimised or hidden window (SW_RESTORE).
void Restore(CWnd* window);

}  // namespace homedeck
