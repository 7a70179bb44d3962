// Measuring a window's text as it is drawn, for layouts that must not cut it.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

class CWnd;

// The size a window's text takes in the font it is drawn with (its own, else its parent's,
// else the default one): what a layout gives a label so that no font cuts its text.
ZV_API CSize TextExtentOf(const CWnd& window);
