/*
 * Applies the settings and skin pieces that give a chat window its look. The functions keep no
 * state: each works on the controls, bitmaps or device context its caller passes in, and the
 * bitmaps LoadQuickbarPieces fills are the ones DrawQuickbarRow later draws.
 */
#include "window/chat_window_look.h"

#include <utility>

#include "interfaces/talkpane_setting.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/char_format.h"
#include "kernel/messages/msg_util.h"
#include "lookkit/base_dlg.h"
#include "lookkit/drawing.h"
#include "lookkit/statics.h"
#include "port/ui/gdi.h"
#include "shared/service_source.h"
#include "talkpane/messageview/chat_rich_edit.h"

using namespace Qt::StringLiterals;

namespace talkpane {

void ApplyOwnCharFormat(const ServiceSource& services, CChatRichEdit* input) {
  const auto settings = FindService<ITalkpaneSetting>(services);
  if (!settings || !input) return;
  CHARFORMAT2W format = DefaultChatCharFormat();
  // If the saved format can't be read, the box keeps the format it has.
  if (SUCCEEDED(settings->GetCharFormat(ContactUtil::GetSelfUin(services), &format)))
    input->SetDefaultCharFormat(MsgUtil::ToTextCharFormat(format));
}

void LoadQuickbarPieces(CBaseDlg& window, CBitmap& left, CBitmap& middle, CBitmap& right) {
  for (auto [bitmap, file] :
       {std::pair{&left, u"chat\\quickbar_l.bmp"_s}, std::pair{&middle, u"chat\\quickbar_m.bmp"_s},
        std::pair{&right, u"chat\\quickbar_r.bmp"_s}}) {
    window.SetImage(*bitmap, lookkit::SkinPath(file));
    // A failed piece ends the loading: without the left one, middle and right are not even tried.
    if (bitmap->IsNull()) break;
  }
}

void StyleTopicLabel(CStaticText& label) {
  label.SetStyle(0xC8C8C8, 0xC8C8C8, FALSE, FALSE);
  label.SetDrawTextFormat(DT_END_ELLIPSIS);
  label.SetDefaultBrush(0x021B57);
  label.ShowWindow(SW_HIDE);
}

// The bitmap's own height sets the strip's height, so a taller row is not painted below it.
void DrawQuickbarRow(CDC& dc, const CRect& row, const CBitmap& middle) {
  if (!middle.IsNull() && row.Width() > 0)
    dc.DrawBitmap(RECT{row.left, row.top, row.right, row.top + middle.Height()}, middle);
}

}  // namespace talkpane
