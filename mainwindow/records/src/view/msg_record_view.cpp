/*
 * Builds HTML pages of stored messages and turns clicks on them back into actions. SetRecordList
 * or SetSearchResult picks the source and the mode; ShowPage then cuts out a range of ids, has
 * NormalBody or SearchBody render it and loads the result. Clicks arrive as navigation or through
 * the page's anchor callbacks, and both meet in HandleClick. Deletion takes the record last
 * clicked, m_selected, and shows the page again if its source is still on view.
 */
#include "view/msg_record_view.h"

#include <algorithm>
#include <map>
#include <utility>

#include <QDateTime>
#include <QGuiApplication>
#include <QUrl>
#include <QUrlQuery>

#include "common/ask_user.h"
#include "common/conversation_title.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_info.h"
#include "interfaces/discuss.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "lookkit/menu_xp.h"
#include "lookkit/url_open.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/path_util.h"
#include "view/record_markup.h"

using namespace Qt::StringLiterals;
using BaseData::ReadByte;
using BaseData::ReadDword;
using BaseData::ReadStr;

namespace homedeck::records {
namespace {

QString Str(const BStr& text) { return text.ToQString(); }

// The pack's header record: time, font and colour.
ComPtr<IBaseData> Header(IIMMsgPack* pack) {
  ComPtr<IBaseData> header;
  if (pack) (void)pack->GetFont(header.Put());
  return header;
}

// Widening to 64 bits keeps the unsigned value, so times past January 2038 do not turn negative.
// The result is in the local time zone, which also decides the day a record is listed under.
QDateTime LocalTime(DWORD seconds) { return QDateTime::fromSecsSinceEpoch(qint64(seconds)); }

}  // namespace

CMsgRecordView::CMsgRecordView(ServiceSource services) : m_services(std::move(services)) {}
CMsgRecordView::~CMsgRecordView() = default;

BOOL CMsgRecordView::Create(CWnd* parent) {
  if (!CWYWebView::Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, kRecordViewId)) return FALSE;
  // Double and right clicks do not navigate, so they come through these callbacks, which are set
  // once the control exists and capture this view.
  Page()->anchorDoubleClicked = [this](const QUrl& anchor) { ReportAnchor(u"dclick"_s, anchor); };
  Page()->anchorContextMenu = [this](const QUrl& anchor) { ReportAnchor(u"rclick"_s, anchor); };
  return TRUE;
}

// Success only opens the list; ShowPage must follow to display it. The old list is dropped first,
// so a failure cannot leave its records behind, while m_peer and m_aspect change only on success.
HRESULT CMsgRecordView::SetRecordList(const QString& aspect, DWORD peer) {
  m_searchMode = false;
  m_list.reset();
  const auto storage = FindService<IMsgStorage>(m_services);
  if (!storage) return E_FAIL;
  ComPtr<IMsgAspect> found;
  if (storage->OpenAspect(BStr(aspect).get(), found.Put()) == S_OK && found)
    (void)found->OpenRecordList(LONG(peer), m_list.Put());
  if (!m_list) {
    ShowEmpty();
    return E_FAIL;
  }
  m_peer = peer;
  m_aspect = aspect;
  return S_OK;
}

void CMsgRecordView::SetSearchResult(const QString& keyword, const std::vector<DWORD>* ids) {
  m_searchIds.clear();
  m_searchMode = true;
  // A null pointer enters search mode with no results but leaves the page on display and the
  // keyword alone, whereas an empty list shows the empty page.
  if (!ids) return;
  m_keyword = keyword;
  m_searchIds = *ids;
  if (m_searchIds.empty()) ShowEmpty();
}

std::vector<DWORD> CMsgRecordView::ListIds() const {
  std::vector<DWORD> ids;
  ComPtr<IBaseArray> array;
  UINT count = 0;
  if (!m_list || FAILED(m_list->GetRecordIds(array.Put())) || !array || FAILED(array->GetCount(&count))) return ids;
  // An id that cannot be read is left out, so the result may be shorter than the count; callers
  // must use its size.
  for (UINT i = 0; i < count; ++i)
    if (DWORD id = 0; SUCCEEDED(array->GetDword(i, &id))) ids.push_back(id);
  return ids;
}

int CMsgRecordView::GetRecordCount() const {
  if (m_searchMode) return int(m_searchIds.size());
  // The ids are read again on each call, so the count follows records added or deleted since the
  // last page was shown.
  return m_list ? int(ListIds().size()) : 0;
}

int CMsgRecordView::GetPageCount() const { return PageCount(GetRecordCount(), kRecordsPerPage); }

void CMsgRecordView::ShowPage(int requested) {
  const PageRange range = PageRangeOf(GetRecordCount(), requested, kRecordsPerPage);
  // Keeps the page that was worked out for the range, which need not be the one requested.
  m_page = range.page;
  if (m_searchMode)
    Load(SearchBody(range.start, range.count));
  else if (m_list)
    Load(NormalBody(range.start, range.count));
}

QString CMsgRecordView::RecordMarkup(DWORD id) const {
  const auto storage = FindService<IMsgStorage>(m_services);
  if (!storage) return {};
  BStr aspect, listName;
  LONG key = 0;
  ComPtr<IIMMsgPack> pack;
  ComPtr<IBaseData> extra;
  // The record is looked up by id across the whole storage rather than in m_list, so the same code
  // serves both modes.
  if (storage->GetRecordById(LONG(id), aspect.Put(), &key, listName.Put(), pack.Put(), extra.Put()) != S_OK || !pack)
    return {};
  const ComPtr<IBaseData> message = Header(pack.get());
  const QString name = ReadStr(extra.get(), u"strSenderShowName");
  BOOL own = FALSE;
  if (extra) (void)extra->GetBool(u"bSelfMsg", &own);
  const QDateTime time = LocalTime(ReadDword(message.get(), u"dwTime"));
  const QString fullTime = u" "_s + time.toString(u"yyyy-M-d hh:mm:ss"_s);
  RecordLine line{id, own != FALSE, name, fullTime, {}, {}};
  const QString aspectName = Str(aspect);
  // Groups and discussions show the sender's number after the name, as in "A(12345)", and keep the
  // full date. A named sender elsewhere gets only the time in normal mode, since the day heads the
  // section; search sections are headed by conversation, so the date stays. Both arguments go in
  // one arg() call, so a "%2" inside a name is not replaced.
  if (!name.isEmpty() &&
      (aspectName == QString::fromUtf16(MsgAspect::kDiscuss) || aspectName == QString::fromUtf16(MsgAspect::kGroup)))
    line.sender = u"%1(%2)"_s.arg(name, QString::number(ReadDword(extra.get(), u"dwSenderUin")));
  else if (!name.isEmpty() && !m_searchMode)
    line.time = u" "_s + time.toString(u"hh:mm:ss"_s);
  line.style = FontStyle(ReadDword(message.get(), u"dwColor"), ReadByte(message.get(), u"cEffect"),
                         ReadStr(message.get(), u"strFontName"), ReadByte(message.get(), u"cSize"));
  // m_keyword outlives the search that set it, so in normal mode an empty string is passed to keep
  // old matches from being highlighted.
  line.content = ContentMarkup(pack.get(), m_searchMode ? m_keyword : QString());
  return RecordFragment(line);
}

QString CMsgRecordView::NormalBody(int start, int count) const {
  const std::vector<DWORD> ids = ListIds();
  QString body, section;
  std::vector<QString> days;
  // Both ends are clamped because the ids are read anew here and may be fewer than when the range
  // was worked out.
  for (int index = std::max(start, 0); index < start + count && index < int(ids.size()); ++index) {
    ComPtr<IIMMsgPack> pack;
    ComPtr<IBaseData> extra;
    if (m_list->GetRecord(LONG(ids[index]), pack.Put(), extra.Put()) != S_OK || !pack) continue;
    const ComPtr<IBaseData> message = Header(pack.get());
    const QString day = DayText(LocalTime(ReadDword(message.get(), u"dwTime")));
    // The pack is opened here only for its time. A day gets its heading the first time it is met
    // on this page; a later record of the same day goes into the section that is open.
    if (std::find(days.begin(), days.end(), day) == days.end()) {
      days.push_back(day);
      if (!section.isEmpty()) body += std::exchange(section, {}) + u"</ul>"_s;
      section = SectionStart(day);
    }
    section += RecordMarkup(ids[index]);
  }
  if (!section.isEmpty()) body += section + u"</ul>"_s;
  return body;
}

QString CMsgRecordView::SearchBody(int start, int count) const {
  const auto storage = FindService<IMsgStorage>(m_services);
  if (!storage) return {};
  // Conversations by key as an unsigned number, then by aspect name; ids in the order met.
  std::map<std::pair<DWORD, QString>, std::vector<DWORD>> groups;
  // The page is cut from the results before they are grouped, so a conversation with many hits can
  // have a section on several pages. Results whose record can no longer be found are left out.
  for (int index = std::max(start, 0); index < start + count && index < int(m_searchIds.size()); ++index) {
    BStr aspect, listName;
    LONG key = 0;
    if (storage->GetRecordById(LONG(m_searchIds[index]), aspect.Put(), &key, listName.Put(), nullptr, nullptr) != S_OK)
      continue;
    groups[{DWORD(key), Str(aspect)}].push_back(m_searchIds[index]);
  }
  QString body;
  for (const auto& [conversation, ids] : groups) {
    QString section = SectionStart(conversation.second + u"-"_s +
                                   ConversationTitle(m_services, conversation.second, LONG(conversation.first)));
    for (const DWORD id : ids) section += RecordMarkup(id);
    body += section + u"</ul>"_s;
  }
  return body;
}

void CMsgRecordView::Load(const QString& body) {
  if (!Page()) return;
  const QString skin = PathUtil::GetSkinDir() + u"msgmgr/"_s;
  // The skin folder is the base address for relative links in the template; its trailing slash
  // makes it count as a folder. The body takes the place of the "aaaa" mark.
  Page()->SetHtml(RecordTemplate().replace(u"aaaa"_s, body), QUrl::fromLocalFile(skin));
}

void CMsgRecordView::ShowEmpty() {
  if (Page()) Page()->Navigate(QUrl::fromLocalFile(EmptyRecordPage()));
}

void CMsgRecordView::ReportAnchor(const QString& optype, const QUrl& anchor) {
  const QString id = QUrlQuery(anchor).queryItemValue(u"recordid"_s);
  const bool record = anchor.toString().startsWith(QString::fromUtf16(kClickPrefix)) && !id.isEmpty();
  // Off the records a right-click offers the copy menu.
  if (!record && optype != u"rclick"_s) return;
  // Puts the click into the same form as a record's address, so HandleClick needs only one parser.
  // "srclick" marks a right-click off the records and carries id 0.
  HandleClick(QString::fromUtf16(kClickPrefix) + (record ? optype : u"srclick"_s) + QString::fromUtf16(kRecordIdKey) +
              (record ? id : u"0"_s));
}

void CMsgRecordView::OnBeforeNavigate2(const QString& url, DWORD, const QString&, const QByteArray&, const QString&,
                                       BOOL* cancel) {
  // The page itself never navigates: records are clicks, other addresses open outside when
  // they are http or https.
  *cancel = TRUE;
  // Single clicks on a record arrive here, as the page's attempt to follow the record's link.
  if (url.contains(QString::fromUtf16(kClickPrefix)))
    HandleClick(url);
  else
    (void)lookkit::OpenUrl(url);
}

void CMsgRecordView::HandleClick(const QString& url) {
  const qsizetype at = url.indexOf(QString::fromUtf16(kRecordIdKey));
  if (at < 0) return;
  // Everything after the key must be digits: a rest of "12" gives 12, but "12&x=1" would give 0,
  // so the id has to be the last part of the address.
  const DWORD id = url.mid(at + qsizetype(std::char_traits<char16_t>::length(kRecordIdKey))).toUInt();
  if (url.contains(u"optype=rclick"_s)) {
    Popup(kCommandDeleteRecord, u"删除这条记录"_s);
  } else if (url.contains(u"optype=dclick"_s)) {
    m_selected = id;
    if (m_searchMode) {
      // The parent receives the record's id, since a search result may belong to a conversation
      // other than m_peer.
      if (GetParent()) GetParent()->SendMessage(WM_RECORD_VIEWDBLCLK, id, 0);
      return;
    }
    ComPtr<IChatSession> session;
    HWND window = nullptr;
    // Only a session found for m_peer and the kind given to SetSessionKind is used. Without one,
    // or without a window of its own, the double-click just selects the record.
    if (const auto sessions = FindService<IChatSessionMgr>(m_services))
      (void)sessions->FindSession(m_peer, m_sessionKind, session.Put());
    if (session) (void)session->GetWindowHandle(&window);
    if (CWnd* chat = window ? CWnd::FromHandle(window) : nullptr) chat->SendMessage(WM_RECORD_SHOW, id, 0);
  } else if (url.contains(u"optype=click"_s)) {
    m_selected = id;
    // The message carries no id, so m_selected has to be set before it is sent. It goes to the
    // parent's parent, unlike the other notices, which go to the parent.
    if (GetParent() && GetParent()->GetParent()) GetParent()->GetParent()->SendMessage(WM_RECORD_CLICKED, 0, 0);
  } else {
    // "optype=srclick" ends up here: it does not contain "optype=rclick", because the tests
    // include the "optype=" part.
    Popup(kCommandCopy, u"复制"_s);
  }
}

void CMsgRecordView::Popup(UINT command, const QString& text) {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  // The menu is tracked without TPM_RETURNCMD, so the choice comes back as WM_COMMAND and is
  // carried out in WindowProc.
  menu.AppendODMenu(MF_STRING, new CMenuXPText(command, text));
  POINT at{};
  (void)GetCursorPos(&at);
  (void)menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x, at.y, this);
}

void CMsgRecordView::DeleteSelectedRecord() {
  if (!m_selected) {
    (void)AskUser(m_services, u"请选择一条记录再删除!"_s, homedeck::kBoxOk, GetParent());
    return;
  }
  // The question runs its own loop, where another record may be clicked or another
  // conversation or search shown: the record goes by its number, from where it was chosen.
  const DWORD record = m_selected;
  const bool fromSearch = m_searchMode;
  // Holding a reference keeps the list alive if SetRecordList replaces m_list while the question
  // is open.
  const ComPtr<IMsgRecordList> source = m_list;
  if (!AskUser(m_services, u"您真的要删除这条记录吗?"_s, homedeck::kBoxYesNo, GetParent())) return;
  // A record clicked while the question was open stays selected.
  if (m_selected == record) m_selected = 0;
  if (fromSearch) {
    // The id leaves the results only after the storage has deleted the record, so a failed
    // deletion keeps it listed. This branch sends no page notice.
    if (!DeleteFromItsList(record)) return;
    const auto at = std::find(m_searchIds.begin(), m_searchIds.end(), record);
    if (at != m_searchIds.end()) m_searchIds.erase(at);
    if (m_searchMode) ShowPage(m_page);
    return;
  }
  // The page is drawn again only if the same list is still shown outside search mode; otherwise
  // the view would jump away from what the user opened meanwhile. The notice below reads m_page
  // afterwards and so reports the page now shown.
  if (source && source->DeleteRecord(LONG(record)) == S_OK && source == m_list && !m_searchMode) ShowPage(m_page);
  if (GetParent()) GetParent()->SendMessage(WM_RECORD_PAGECHANGED, WPARAM(m_page), 0);
}

bool CMsgRecordView::DeleteFromItsList(DWORD record) const {
  const auto storage = FindService<IMsgStorage>(m_services);
  BStr aspect, listName;
  LONG key = 0;
  ComPtr<IMsgAspect> found;
  ComPtr<IMsgRecordList> list;
  // Each step needs what the one before it returned: the record gives the aspect and key, the
  // aspect opens the list, and the list deletes. The && chain stops at the first failure, and
  // S_FALSE counts as one.
  return storage &&
         storage->GetRecordById(LONG(record), aspect.Put(), &key, listName.Put(), nullptr, nullptr) == S_OK &&
         storage->OpenAspect(aspect.get(), found.Put()) == S_OK && found &&
         found->OpenRecordList(key, list.Put()) == S_OK && list && list->DeleteRecord(LONG(record)) == S_OK;
}

void CMsgRecordView::GoToDate(const QString& dayText) {
  if (!m_list) return;
  const std::vector<DWORD> ids = ListIds();
  const int total = int(ids.size());
  // Goes from the front of the list and stops at the first readable record of that day. With no
  // match, the page stays as it is.
  for (int i = 0; i < total; ++i) {
    ComPtr<IIMMsgPack> pack;
    ComPtr<IBaseData> extra;
    if (m_list->GetRecord(LONG(ids[i]), pack.Put(), extra.Put()) != S_OK || !pack) continue;
    const ComPtr<IBaseData> message = Header(pack.get());
    if (DayText(LocalTime(ReadDword(message.get(), u"dwTime"))) != dayText) continue;
    // Pages are filled from the end of the list, so a short page comes first. With 120 records on
    // 3 pages, indexes 70 to 119 give page 3, 20 to 69 page 2, and 0 to 19 page 1.
    const int page = GetPageCount() - (total - 1 - i) / kRecordsPerPage;
    ShowPage(page);
    if (GetParent()) GetParent()->SendMessage(WM_RECORD_PAGECHANGED, WPARAM(page), 0);
    return;
  }
}

// TRUE swallows a key press. Ctrl+C returns FALSE and goes on to normal dispatch, but it does not
// pass through the base class either; messages other than key presses do.
BOOL CMsgRecordView::PreTranslateMessage(MSG* msg) {
  // Keys do nothing here but Ctrl+C.
  if (msg && msg->message == WM_KEYDOWN)
    return !(msg->wParam == 'C' && QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
  return CWYWebView::PreTranslateMessage(msg);
}

LRESULT CMsgRecordView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // LOWORD takes the command id alone, since the upper half of wParam carries the notification
  // code.
  if (message == WM_COMMAND && LOWORD(DWORD(wParam)) == kCommandDeleteRecord) {
    DeleteSelectedRecord();
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(DWORD(wParam)) == kCommandCopy) {
    OnEditCopy();
    return 0;
  }
  return CWYWebView::WindowProc(message, wParam, lParam);
}

}  // namespace homedeck::records
