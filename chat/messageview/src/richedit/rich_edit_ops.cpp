/*
 * Supplies do-nothing bodies for the rich-edit operations, each returning a fixed result without
 * touching the view. Several have the same signatures as the working functions in the neighbouring
 * sources, so a program can link only one of the two sets. Output parameters are not written
 * either, so callers need to set them up beforehand and go by the result.
 */
#include "talkpane/messageview/rich_edit_ops.h"

SHORT RichEditGetMsgPack(CLinkRichEdit&, IIMMsgPack**, const CHARFORMATW&) { return kRichEditNoObjects; }
void RichEditGetDefaultFont(CLinkRichEdit&, CHARFORMATW*) {}
void RichEditReplaceFaceShortcuts(CLinkRichEdit&, const QString&, LONG) {}
HRESULT RichEditAppendMsgPack(CLinkRichEdit&, IBaseData*) { return E_NOTIMPL; }
void RichEditAppendParagraph(CLinkRichEdit&, const QString&, COLORREF) {}
void RichEditAppendColoredText(const ColoredText&, CLinkRichEdit&) {}
void RichEditAppendNoticeText(const QString&, CLinkRichEdit&) {}
void RichEditAppendFormattedText(CLinkRichEdit&, const QString&, const CHARFORMATW&, BOOL) {}
void RichEditAppendLink(CLinkRichEdit&, const QString&, LONG, LONG, REFGUID) {}
int RichEditInsertPicture(CLinkRichEdit&, const QString&) { return 0; }
HRESULT RichEditInsertSysFace(CLinkRichEdit&, LONG) { return E_NOTIMPL; }
HRESULT RichEditInsertFileLink(CLinkRichEdit&, const QString&) { return E_NOTIMPL; }
int RichEditInsertPicturePlaceholder(CChatRichEdit&, const QString&, REFGUID) { return 0; }
// E_FAIL is also what the working function returns for an id that isn't pending.
HRESULT RichEditReplacePlaceholder(CChatRichEdit&, REFGUID) { return E_FAIL; }
int RichEditPasteBitmap(CLinkRichEdit&) { return 0; }
bool RichEditCanPasteRich() { return false; }
void RichEditSavePictureAs(CLinkRichEdit&) {}
void RichEditClearObjects(CLinkRichEdit&) {}
