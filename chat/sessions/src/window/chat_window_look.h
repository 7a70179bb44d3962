// The look the chat window and the group window set up and draw alike: the input box's own
// format, the quickbar's pieces and the header's topic label.
#pragma once

#include "port/types.h"
#include "shared/service_source.h"

class CBaseDlg;
class CBitmap;
class CChatRichEdit;
class CDC;
class CStaticText;

namespace talkpane {

// The input box's format: the own user's saved chat format, else the default one.
void ApplyOwnCharFormat(const ServiceSource& services, CChatRichEdit* input);
// Loads the quickbar's left, middle and right piece, each only after the one before it loaded.
void LoadQuickbarPieces(CBaseDlg& window, CBitmap& left, CBitmap& middle, CBitmap& right);
// The topic label: light grey text on dark blue, ellipsised, hidden until a topic shows.
void StyleTopicLabel(CStaticText& label);
// The middle piece stretched along the top of the quickbar row `row` (nothing when unloaded).
void DrawQuickbarRow(CDC& dc, const CRect& row, const CBitmap& middle);

}  // namespace talkpane
