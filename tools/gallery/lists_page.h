// The third gallery window: the report lists (extended, sortable and cell lists), the tree
// and the edits.
#pragma once

class CWnd;

// Creates and shows the window below `owner`; it goes with the owner's window.
void ShowListsPage(CWnd* owner);
