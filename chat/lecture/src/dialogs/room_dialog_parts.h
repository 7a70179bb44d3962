// What the room dialogs share: their OK and Cancel buttons in the bottom right corner, the
// labels of their fields, and the prompt box they answer a refused entry with.
#pragma once

#include <QString>

#include "port/types.h"
#include "shared/service_source.h"

class CButtonEx;
class CStatic;
class CWnd;

namespace lecture {

// Creates OK (IDOK) and Cancel (IDCANCEL) with the skin's default pictures, 70 × 24 each,
// Cancel 77 pixels from the client's right edge, OK 74 pixels left of it, both 29 pixels
// above the bottom.
void MakeOkCancel(CWnd& dialog, CButtonEx& ok, CButtonEx& cancel);
// Moves them there again (after the dialog changed its size).
void PlaceOkCancel(CWnd& dialog, CButtonEx& ok, CButtonEx& cancel);
// A static label of the dialog's layout (no control number of its own).
void MakeLabel(CStatic& label, const QString& text, const RECT& rect, CWnd* parent);
// The main window's skinned one-button box, caption "提示", without parent; nothing when the
// main window manager is missing.
void ShowPrompt(const ServiceSource& services, const QString& text);

}  // namespace lecture
