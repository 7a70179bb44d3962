// The second gallery window: tabs, progress bar, links and statics, the folder list, the
// skinned combo box, a splitter and a list with skinned scroll bars.
#pragma once

class CWnd;

// Creates and shows the window beside `owner`; it goes with the owner's window.
void ShowControlsPage(CWnd* owner);
