// Appending links to a view, recording what each one means, and looking up the stock a stock
// link names.
#include <QTextCursor>
#include <QTextEdit>

#include "interfaces/stock_reference.h"
#include "richedit/rich_text.h"
#include "shared/base_data.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

namespace {

// Works on a copy of the surrounding format, so the link keeps the font and size of the text
// before it.
QTextCharFormat LinkFormat(QTextCharFormat format) {
  format.setAnchor(true);
  format.setFontUnderline(true);
  return format;
}

// Appends the text as a link at the end; the range it took.
CHARRANGE AppendLinkRange(CLinkRichEdit& control, const QString& text) {
  // The link goes to the end of the document wherever the selection was, and the control's cursor
  // is moved there afterwards.
  QTextCursor cursor = control.Cursor();
  cursor.movePosition(QTextCursor::End);
  // Read before the insertion, so that the format set after the link has neither anchor nor
  // underline from it.
  const QTextCharFormat before = richedit::TextFormatOf(cursor.charFormat());
  const LONG start = LONG(cursor.position());
  cursor.insertText(richedit::DocumentText(text), LinkFormat(before));
  // Both ends are read from the cursor instead of being counted from the text, since DocumentText
  // may hand back a string of another length.
  const LONG end = LONG(cursor.position());
  // Text after the link is plain again.
  cursor.setCharFormat(before);
  control.SetCursor(cursor);
  return {start, end};
}

// Null when no record can be made. The link is then still recorded, and its key reads as empty.
ComPtr<IBaseData> KeyRecord(const QString& key) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put()) || !data) return {};
  (void)data->SetStr(u"key", BaseData::Wide(key));
  return data;
}

}  // namespace

void RichEditAppendLinkText(CLinkRichEdit& control, const QString& text, const QString& key, LONG number,
                            REFGUID kind) {
  if (!control.GetTextEdit()) return;
  const CHARRANGE range = AppendLinkRange(control, text);
  std::vector<tagRichLink>& links = control.Links();
  // The ordinal is the number of links recorded before this one, so the third link gets 2.
  // Together with the key it tells apart links to the same stock.
  links.push_back({0, range.cpMin, range.cpMax, LONG(links.size()), kind, KeyRecord(key), number});
}

// The key is stored as decimal text, 600 as "600", and a click turns it back into a number.
void RichEditAppendLink(CLinkRichEdit& control, const QString& text, LONG key, LONG number, REFGUID kind) {
  RichEditAppendLinkText(control, text, QString::number(key), number, kind);
}

// Unlike the other links, this one carries the caller's record and ordinal instead of a key made
// here.
void RichEditAppendFileLink(CLinkRichEdit& control, const QString& text, LONG ordinal, REFGUID kind, IBaseData* data) {
  if (!control.GetTextEdit()) return;
  const CHARRANGE range = AppendLinkRange(control, text);
  control.Links().push_back({0, range.cpMin, range.cpMax, ordinal, kind, ComPtr<IBaseData>(data), 0});
}

// Turns text already in the view into a link without inserting anything. The selection is moved to
// the address and stays there.
void RichEditMarkUrlLink(CLinkRichEdit& control, LONG start, LONG end) {
  if (!control.GetTextEdit() || start >= end) return;
  control.SetSel(start, end);
  QTextCursor cursor = control.Cursor();
  QTextCharFormat format;
  format.setAnchor(true);
  // Merging adds the anchor alone and leaves the font, size and colour of the text as they are.
  cursor.mergeCharFormat(format);
  // The text is read through the selection set above, so the key is the address as it stands in
  // the view.
  const QString address = control.GetSelText();
  control.Links().push_back({0, start, end, 0, kRichLinkWeb, KeyRecord(address), 0});
}

// S_OK means the stock service knew the key; either field may still be missing from its answer,
// and marketType then keeps its earlier value.
HRESULT LookupStockByKey(const ServiceSource& services, DWORD key, StockKeyRecord* record) {
  if (!record) return E_POINTER;
  const ComPtr<IStockReference> stocks = FindService<IStockReference>(services);
  if (!stocks) return E_FAIL;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put()) || !data) return E_FAIL;
  if (FAILED(stocks->GetStockKey(key, data.get()))) return E_FAIL;
  DWORD market = 0;
  if (SUCCEEDED(data->GetDword(u"dwMarketType", &market))) record->marketType = market;
  (void)BaseData::GetStr(data.get(), u"strStockCode", record->code);
  return S_OK;
}
