/*
 * Creates a text control and then gives it the small dialogs' shared look.
 */
#include "dialogs/dialog_labels.h"

#include "lookkit/statics.h"

namespace homedeck::dialogs {

namespace {
constexpr COLORREF kTextColour = RGB(51, 51, 51);
}

void MakeLabel(CStaticText& label, const QString& text, const RECT& rect, CWnd* parent, int id) {
  (void)label.Create(text, WS_CHILD | WS_VISIBLE, rect, parent, UINT(id));
  label.SetStyle(kTextColour, kTextColour, FALSE, FALSE);
  label.SetDefaultBrush(kDialogBackground);
  // With DT_NOPREFIX an ampersand in the text is drawn as it stands instead of underlining the
  // next letter.
  label.SetDrawTextFormat(DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

}  // namespace homedeck::dialogs
