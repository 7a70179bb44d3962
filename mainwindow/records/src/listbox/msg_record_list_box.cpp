/*
 * Fills and paints a list of stored messages one page at a time, from either an opened
 * conversation or a set of search result ids. SetRecordList or SetSearchResult picks the source
 * and leaves the rows alone; ShowPage then rebuilds them. An item's data is just a record id, or
 * kHeadingItem for a heading, so painting reads the record again, and the source and mode must
 * still be the ones the items were built from. A deletion refills the page and tells the parent.
 */
#include "listbox/msg_record_list_box.h"

#include <algorithm>
#include <utility>

#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include "common/ask_user.h"
#include "common/conversation_title.h"
#include "interfaces/homedeck.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "lookkit/menu_xp.h"
#include "port/bstr.h"
#include "port/ui/gdi.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "view/msg_record_view.h"
#include "view/record_markup.h"

using namespace Qt::StringLiterals;
using namespace homedeck::records;
using BaseData::ReadByte;
using BaseData::ReadDword;
using BaseData::ReadStr;

namespace {

constexpr COLORREF kHeadingText = RGB(53, 104, 187);
constexpr COLORREF kHeadingLine = RGB(142, 195, 235);
constexpr COLORREF kSelectedFill = RGB(240, 240, 237);
constexpr COLORREF kSelectedFrame = RGB(214, 214, 209);
constexpr COLORREF kOwnSender = RGB(66, 180, 117);
constexpr COLORREF kOtherSender = RGB(0, 110, 254);

// One stored record as the list draws it.
struct Record {
  bool read = false;
  QString aspect;
  ComPtr<IIMMsgPack> pack;
  ComPtr<IBaseData> extra;
  ComPtr<IBaseData> header;
};

// Search results can come from different conversations, so they are looked up by id in the
// storage, which also yields the aspect SenderLine needs. Otherwise the aspect stays empty and
// callers use m_aspect.
Record ReadRecord(const ServiceSource& services, DWORD id, IMsgRecordList* source, bool search) {
  Record r;
  if (search) {
    const auto storage = FindService<IMsgStorage>(services);
    BStr aspect, listName;
    LONG key = 0;
    r.read = storage &&
             storage->GetRecordById(LONG(id), aspect.Put(), &key, listName.Put(), r.pack.Put(), r.extra.Put()) == S_OK;
    r.aspect = aspect.ToQString();
  } else {
    r.read = source && source->GetRecord(LONG(id), r.pack.Put(), r.extra.Put()) == S_OK;
  }
  r.read = r.read && r.pack;
  if (r.read) (void)r.pack->GetFont(r.header.Put());
  return r;
}

// Sizes convert in whole numbers, so a cSize of 9 becomes 9 * 20 / 15 = 12 pixels. QFont refuses a
// pixel size of zero, hence the minimum of 1. The effect bits combine: 5 is bold and underlined.
QFont MessageFont(IBaseData* header) {
  QFont font(ReadStr(header, u"strFontName").left(31));
  const BYTE effects = ReadByte(header, u"cEffect");
  font.setPixelSize(std::max(1, ReadByte(header, u"cSize") * 20 / 15));
  font.setBold(effects & 1);
  font.setItalic(effects & 2);
  font.setUnderline(effects & 4);
  font.setStrikeOut(effects & 8);
  return font;
}

// The message's parts as text: pictures and faces as bracketed placeholders.
QStringList ContentParts(IIMMsgPack* pack, int* faces, int* pictures) {
  QStringList parts;
  LONG count = 0;
  if (!pack || FAILED(pack->GetElemCount(&count))) return parts;
  for (LONG i = 0; i < count; ++i) {
    BYTE type = 0;
    if (FAILED(pack->GetElemType(i, &type))) continue;
    if (type == MSG_ELEM_TEXT) {
      ComPtr<IIMMsgText> text;
      BStr value;
      if (SUCCEEDED(pack->GetElem(i, text.Put())) && text && SUCCEEDED(text->GetText(value.Put())))
        parts << value.ToQString();
    } else if (type == MSG_ELEM_SYSFACE) {
      ComPtr<IIMMsgSysFace> face;
      BYTE index = 0;
      if (SUCCEEDED(pack->GetElem(i, face.Put())) && face && SUCCEEDED(face->GetIndex(&index))) {
        parts << u"[系统表情(%1.gif)]"_s.arg(int(index));
        if (faces) ++*faces;
      }
    } else if (type == MSG_ELEM_IMAGE) {
      ComPtr<IIMMsgImage> image;
      BStr path;
      // A picture whose file is not on disk adds neither a placeholder nor to the count, so no
      // height is reserved for it.
      if (SUCCEEDED(pack->GetElem(i, image.Put())) && image && SUCCEEDED(image->GetPath(path.Put())) &&
          QFileInfo(path.ToQString()).isFile()) {
        parts << u"[图片(%1)]"_s.arg(path.ToQString());
        if (pictures) ++*pictures;
      }
    }
  }
  return parts;
}

QString SenderLine(const Record& r, const QString& aspect, bool search) {
  const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(ReadDword(r.header.get(), u"dwTime")));
  const QString date = u"%1-%2-%3 "_s.arg(at.date().year()).arg(at.date().month()).arg(at.date().day());
  const QString time = at.time().toString(u"hh:mm:ss"_s);
  const QString name = ReadStr(r.extra.get(), u"strSenderShowName");
  // Without a sender name, a conversation item shows the time alone because its day heading
  // carries the date. A search item stands under a conversation heading and so needs the date as
  // well.
  if (name.isEmpty()) return search ? u" "_s + date + time : time;
  if (aspect == QString::fromUtf16(MsgAspect::kDiscuss) || aspect == QString::fromUtf16(MsgAspect::kGroup))
    return u"%1(%2) "_s.arg(name, QString::number(ReadDword(r.extra.get(), u"dwSenderUin"))) + date + time;
  return name + u" "_s + date + time;
}

}  // namespace

CMsgRecordListBox::CMsgRecordListBox(ServiceSource services) : m_services(std::move(services)) {}
CMsgRecordListBox::~CMsgRecordListBox() = default;

// The old source is dropped before the new one is opened, so after a failure GetRecordCount
// returns 0 rather than the previous conversation's count.
HRESULT CMsgRecordListBox::SetRecordList(const QString& aspect, DWORD key) {
  m_searchMode = false;
  m_aspect = aspect;
  m_source = nullptr;
  const auto storage = FindService<IMsgStorage>(m_services);
  ComPtr<IMsgAspect> found;
  if (!storage || storage->OpenAspect(BStr(aspect).get(), found.Put()) != S_OK || !found) return E_FAIL;
  return found->OpenRecordList(LONG(key), m_source.Put()) == S_OK ? S_OK : E_FAIL;
}

void CMsgRecordListBox::SetSearchResult(const std::vector<DWORD>& ids) {
  m_searchMode = true;
  m_searchIds = ids;
}

int CMsgRecordListBox::GetRecordCount() const {
  if (m_searchMode) return int(m_searchIds.size());
  LONG count = 0;
  if (m_source) (void)m_source->GetRecordCount(&count);
  return int(count);
}

int CMsgRecordListBox::GetPageCount() const { return PageCount(GetRecordCount(), kListRecordsPerPage); }

void CMsgRecordListBox::ShowPage(int selection, int page) {
  const int total = GetRecordCount();
  const PageRange range = PageRangeOf(total, page, kListRecordsPerPage);
  m_page = std::min(page, GetPageCount());
  if (m_searchMode) {
    BuildSearch(range.start, range.count);
    return;
  }
  if (!m_source) return;
  // The selection counts items with headings included. A negative or too large one falls back to
  // the last item, and on an empty list that is -1, which leaves nothing selected.
  BuildPage(range.start, range.count);
  (void)SetCurSel(selection < 0 || selection >= GetCount() ? GetCount() - 1 : selection);
}

// Pages are counted back from the last one. With 130 records on 3 pages, index 70 gives 59 / 60 =
// 0 and stays on page 3, while index 69 gives 60 / 60 = 1 and lands on page 2. The given count
// sets the number of pages only when the list itself has none.
int CMsgRecordListBox::ShowPageOfIndex(int count, int index, DWORD id) {
  int page = GetPageCount();
  if (page == 0) page = PageCount(count, kListRecordsPerPage);
  page -= (count - 1 - index) / kListRecordsPerPage;
  ShowPage(-1, page);
  for (int i = 0; i < GetCount(); ++i)
    if (GetItemData(i) == id) {
      (void)SetCurSel(i);
      break;
    }
  return page;
}

void CMsgRecordListBox::AppendHeading(const QString& text) {
  // AddString makes the list ask for the item's height at once, before its data can be set. A zero
  // here tells MeasureItem that the item is a heading.
  m_measuring = 0;
  (void)SetItemData(AddString(text), kHeadingItem);
}

void CMsgRecordListBox::BuildPage(int start, int count) {
  ResetContent();
  ComPtr<IBaseArray> array;
  (void)m_source->GetRecordIds(array.Put());
  const std::vector<DWORD> ids = BaseData::DwordsOf(array.get());
  std::vector<QString> days;
  // A negative start shortens the page: the loop begins at 0 but still ends at start + count, so
  // -10 and 60 give records 0 to 49.
  for (int i = std::max(0, start); i < start + count && i < int(ids.size()); ++i) {
    const Record r = ReadRecord(m_services, ids[std::size_t(i)], m_source.get(), false);
    // Skipped before the heading is added, so a day without readable records gets no heading.
    if (!r.read) continue;
    const QString day = DayText(QDateTime::fromSecsSinceEpoch(qint64(ReadDword(r.header.get(), u"dwTime"))));
    if (std::find(days.begin(), days.end(), day) == days.end()) {
      days.push_back(day);
      AppendHeading(day);
    }
    // MeasureItem takes the id from here while AddString runs, since the item data is set only
    // afterwards.
    m_measuring = ids[std::size_t(i)];
    (void)SetItemData(AddString({}), ids[std::size_t(i)]);
  }
  m_measuring = 0;
}

void CMsgRecordListBox::BuildSearch(int start, int count) {
  ResetContent();
  const auto storage = FindService<IMsgStorage>(m_services);
  std::vector<LONG> keys;
  for (int i = std::max(0, start); i < start + count && i < int(m_searchIds.size()); ++i) {
    BStr aspect, listName;
    LONG key = 0;
    if (!storage || storage->GetRecordById(LONG(m_searchIds[std::size_t(i)]), aspect.Put(), &key, listName.Put(),
                                           nullptr, nullptr) != S_OK)
      continue;
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      keys.push_back(key);
      AppendHeading(aspect.ToQString() + u"-"_s + ConversationTitle(m_services, aspect.ToQString(), key));
    }
    // MeasureItem gives new items the heading height in search mode, so the record's own height is
    // set once the item exists.
    const int item = AddString({});
    (void)SetItemData(item, m_searchIds[std::size_t(i)]);
    (void)SetItemHeight(item, UINT(RecordHeight(m_searchIds[std::size_t(i)])));
  }
}

// Adds up the sender line, the wrapped text, a line per face, 80 pixels per picture and 12 of
// spacing. With cSize 9 a line is 12 + 5 = 17, so a 15 pixel text, one face and one picture give
// 17 + 15 + 17 + 80 + 12 = 141. The result holds for the client width at the time of the call.
int CMsgRecordListBox::RecordHeight(DWORD id) const {
  const Record r = ReadRecord(m_services, id, m_source.get(), m_searchMode);
  if (!r.read) return 0;
  const int size = ReadByte(r.header.get(), u"cSize") * 20 / 15 + 5;
  int faces = 0, pictures = 0;
  const QStringList parts = ContentParts(r.pack.get(), &faces, &pictures);
  RECT client{};
  GetClientRect(&client);
  const QFontMetrics metrics(MessageFont(r.header.get()));
  int height = size;
  for (const QString& part : parts)
    if (!part.startsWith(u'['))
      height +=
          metrics.boundingRect(QRect(0, 0, std::max(1, int(client.right)), 8000), Qt::TextWordWrap, part).height();
  return height + faces * size + pictures * 80 + 12;
}

// Outside search mode a non-zero m_measuring names the record being added; otherwise the item gets
// two text lines, the height of a heading.
void CMsgRecordListBox::MeasureItem(MEASUREITEMSTRUCT* item) {
  if (!m_searchMode && m_measuring) {
    item->itemHeight = UINT(RecordHeight(m_measuring));
    return;
  }
  const QFontMetrics metrics(GetFont() ? QFont() : QFont());
  item->itemHeight = UINT(2 * metrics.height());
}

void CMsgRecordListBox::DrawItem(DRAWITEMSTRUCT* item) {
  CDC* dc = item->hDC;
  if (!dc) return;
  const RECT rc = item->rcItem;
  if (item->itemData == kHeadingItem) {
    dc->SetTextColor(kHeadingText);
    dc->SetBkMode(TRANSPARENT);
    (void)dc->TextOut(rc.left, rc.top + 6, GetText(int(item->itemID)));
    CPen pen(PS_SOLID, 1, kHeadingLine);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(rc.left, rc.bottom - 3);
    (void)dc->LineTo(rc.right, rc.bottom - 3);
    dc->SelectObject(old);
    return;
  }
  const bool selected = item->itemState & ODS_SELECTED;
  dc->FillSolidRect(rc, selected ? kSelectedFill : RGB(255, 255, 255));
  if (selected) dc->Draw3dRect(rc, kSelectedFrame, kSelectedFrame);
  const Record r = ReadRecord(m_services, DWORD(item->itemData), m_source.get(), m_searchMode);
  if (!r.read) return;
  BOOL own = FALSE;
  if (r.extra) (void)r.extra->GetBool(u"bSelfMsg", &own);
  const QString sender = SenderLine(r, m_searchMode ? r.aspect : m_aspect, m_searchMode);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(own ? kOwnSender : kOtherSender);
  (void)dc->TextOut(rc.left, rc.top + 3, sender);
  const CSize senderSize = dc->GetTextExtent(sender);
  const DWORD colour = ReadDword(r.header.get(), u"dwColor");
  dc->SetTextColor(colour);
  RECT text{rc.left + 5, rc.top + senderSize.cy + 9, rc.right, rc.bottom};
  (void)dc->DrawText(ContentParts(r.pack.get(), nullptr, nullptr).join(QString()), &text, DT_WORDBREAK | DT_NOPREFIX);
  const int widest = senderSize.cx + GetSystemMetrics(SM_CXVSCROLL);
  // The scroll width only grows, and follows the sender lines alone because the message text
  // wraps. A widest value of 320 gives an extent of 330.
  if (widest > m_widest) {
    m_widest = widest;
    SetHorizontalExtent(widest + widest / 32);
  }
}

// The clicked item is selected before the menu opens because DeleteSelected acts on the current
// selection. A heading is selected too but gets no menu. The chosen command comes back to
// WindowProc.
void CMsgRecordListBox::PopupMenu(POINT client) {
  if (GetCount() == 0) return;
  BOOL outside = TRUE;
  const UINT index = ItemFromPoint(client, outside);
  if (outside) return;
  (void)SetCurSel(int(index));
  if (GetItemData(int(index)) == kHeadingItem) return;
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  menu.SetBackColor(RGB(255, 255, 255));
  menu.SetSelectedBarColor(RGB(102, 153, 255));
  menu.AppendODMenu(MF_STRING, new CMenuXPText(kListCommandDelete, u"删除这条记录"_s));
  POINT at{};
  (void)GetCursorPos(&at);
  (void)menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x, at.y, this);
}

void CMsgRecordListBox::DeleteSelected() {
  const int selected = GetCurSel();
  if (selected < 0) {
    (void)AskUser(m_services, u"请选择一条记录再删除!"_s, homedeck::kBoxOk, this);
    return;
  }
  // The question runs its own loop, where the list may show another page or conversation: the
  // record goes by its number from the list it was chosen in.
  const DWORD_PTR record = GetItemData(selected);
  // Holding a reference keeps the old list alive during the question, so a new list cannot take
  // its address and pass the comparison below.
  const ComPtr<IMsgRecordList> source = m_source;
  if (!AskUser(m_services, u"你确定删除选中的聊天记录吗?"_s, homedeck::kBoxYesNo, this)) return;
  if (!source || source != m_source) return;
  if (source->DeleteRecord(LONG(record)) == S_OK) {
    // The page may have been rebuilt during the question, so the row is found again by record id;
    // -1 means the record is not among the items now.
    int row = GetCount() - 1;
    while (row >= 0 && GetItemData(row) != record) --row;
    if (row >= 0) (void)DeleteString(UINT(row));
    // Records stand under a day heading, so a single item left is a heading without records and
    // the previous page is shown. Otherwise the page is refilled and the item now at the old row
    // is selected.
    if (GetCount() == 1 && m_page > 0)
      ShowPage(-1, m_page - 1);
    else
      ShowPage(row, m_page);
  }
  // Sent after the refill, so m_page is already the page on show, and sent even when DeleteRecord
  // failed.
  if (CWnd* parent = GetParent()) (void)parent->SendMessage(WM_RECORD_PAGECHANGED, WPARAM(m_page), 0);
}

void CMsgRecordListBox::CopySelected() {
  if (GetCurSel() >= 0) QGuiApplication::clipboard()->setText(GetText(GetCurSel()));
}

LRESULT CMsgRecordListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_RBUTTONDOWN:
      PopupMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_COMMAND:
      switch (LOWORD(DWORD(wParam))) {
        case kListCommandEmpty:
          // Only the items go; the source and page stay, so the next ShowPage fills the list
          // again.
          ResetContent();
          return 0;
        case kListCommandDelete:
          DeleteSelected();
          return 0;
        case kListCommandCopy:
          CopySelected();
          return 0;
        default:
          break;
      }
      return CListBox::WindowProc(message, wParam, lParam);
    default:
      return CListBox::WindowProc(message, wParam, lParam);
  }
}
