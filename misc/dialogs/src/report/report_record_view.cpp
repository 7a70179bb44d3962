/*
 * Shows one person's messages from a stored conversation as an HTML page and keeps the evidence
 * text that belongs to it. LoadRecords opens the record list for the report kind, and ShowPage
 * builds the page body and the evidence map from that list in one go. A double-click passes
 * through OnBeforeNavigate2 to Take, which sends the text to the parent window. m_evidence has to
 * describe the page on display, so the two are replaced or emptied together.
 */
#include "report/report_record_view.h"

#include <QGuiApplication>
#include <QUrl>

#include "interfaces/abuse_report.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "lookkit/record_markup.h"
#include "port/bstr.h"
#include "report/report_page.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;
using BaseData::ReadByte;
using BaseData::ReadDword;
using BaseData::ReadStr;

namespace sundrix::dialogs {

namespace {

// The texts of a message, in order.
QString PlainText(IIMMsgPack* pack) {
  // Elements of other types, and ones that cannot be read, are skipped without ending the loop. A
  // null pack or a failed count gives an empty string.
  QString text;
  LONG count = 0;
  if (!pack || FAILED(pack->GetElemCount(&count))) return text;
  for (LONG i = 0; i < count; ++i) {
    BYTE type = 0;
    ComPtr<IIMMsgText> element;
    BStr value;
    if (SUCCEEDED(pack->GetElemType(i, &type)) && type == MSG_ELEM_TEXT && SUCCEEDED(pack->GetElem(i, element.Put())) &&
        element && SUCCEEDED(element->GetText(value.Put())))
      text += value.ToQString();
  }
  return text;
}

// Only a failed read or a missing pack rejects the record; a failed GetFont does not. The time is
// taken from the font data, while sender and name come from the record's info.
std::optional<ReportRecord> ReadRecord(IMsgRecordList* records, LONG id) {
  ComPtr<IIMMsgPack> pack;
  ComPtr<IBaseData> info;
  if (FAILED(records->GetRecord(id, pack.Put(), info.Put())) || !pack) return std::nullopt;
  ComPtr<IBaseData> font;
  (void)pack->GetFont(font.Put());
  ReportRecord record;
  record.sender = ReadDword(info.get(), u"dwSenderUin");
  record.showName = ReadStr(info.get(), u"strSenderShowName");
  record.time = ReadDword(font.get(), u"dwTime");
  record.style = lookkit::records::FontStyle(ReadDword(font.get(), u"dwColor"), ReadByte(font.get(), u"cEffect"),
                                             ReadStr(font.get(), u"strFontName"), ReadByte(font.get(), u"cSize"));
  record.markup = lookkit::records::ContentMarkup(pack.get(), QString());
  record.text = PlainText(pack.get());
  return record;
}

}  // namespace

CReportRecordView::CReportRecordView(ServiceSource lookUp) : m_lookUp(std::move(lookUp)) {}

CReportRecordView::~CReportRecordView() = default;

BOOL CReportRecordView::Create(const RECT& rect, CWnd* parent) {
  if (!CWYWebView::Create(WS_CHILD | WS_VISIBLE, rect, parent, kIdReportRecords)) return FALSE;
  // A double-click on a record takes it, as the page's "dclick" navigation does.
  Page()->anchorDoubleClicked = [this](const QUrl& anchor) {
    bool number = false;
    // The rest of the anchor after the first key must be a number as a whole: "57" gives record
    // 57, "57x" gives none and the click is ignored.
    const LONG id = anchor.toString().section(QString::fromUtf16(lookkit::records::kRecordIdKey), 1).toInt(&number);
    // The click is rebuilt as a "dclick" anchor so that both routes share one handler. No
    // navigation is pending here, hence the null cancel pointer.
    if (number) OnBeforeNavigate2(RecordAnchor(u"dclick"_s, id), 0, {}, {}, {}, nullptr);
  };
  Page()->Navigate(QUrl::fromLocalFile(lookkit::records::EmptyRecordPage()));
  return TRUE;
}

void CReportRecordView::LoadRecords(BYTE kind, DWORD reported, DWORD conversation) {
  m_reported = reported;
  const char16_t* aspect = nullptr;
  // One-to-one history is keyed by the person, group and discussion history by the conversation.
  // Any other kind leaves aspect null, so no list is opened.
  DWORD key = reported;
  if (kind == kReportBuddy || kind == kReportTempUser) {
    aspect = MsgAspect::kBuddy;
  } else if (kind == kReportGroup || kind == kReportDiscussion) {
    aspect = kind == kReportGroup ? MsgAspect::kGroup : MsgAspect::kDiscuss;
    key = conversation;
  }
  // Without the history the page is built again from the records held, for the new person.
  const auto storage = FindService<IMsgStorage>(m_lookUp);
  if (aspect && storage) {
    ComPtr<IMsgAspect> area;
    // Emptied first, so that a failure in either of the next two calls is seen as a null list and
    // the previous conversation's records are not shown.
    m_records = nullptr;
    if (SUCCEEDED(storage->OpenAspect(BStr(QString::fromUtf16(aspect)).get(), area.Put())) && area)
      (void)area->OpenRecordList(LONG(key), m_records.Put());
    if (!m_records) {
      m_evidence.clear();
      if (Page()) Page()->Navigate(QUrl::fromLocalFile(lookkit::records::EmptyRecordPage()));
      return;
    }
  }
  if (m_records) ShowPage();
}

void CReportRecordView::ShowPage() {
  ComPtr<IBaseArray> ids;
  std::vector<LONG> order;
  // If the ids cannot be read, order stays empty and the page is still built, replacing the old
  // one.
  if (SUCCEEDED(m_records->GetRecordIds(ids.Put())) && ids)
    for (const DWORD id : BaseData::DwordsOf(ids.get())) order.push_back(LONG(id));
  ReportPage built = BuildReportPage(order, m_reported, [this](LONG id) { return ReadRecord(m_records.get(), id); });
  m_evidence = std::move(built.evidence);
  // The skin folder is the base address of the HTML, so relative references in it resolve there.
  const QString skin = PathUtil::GetSkinDir() + u"msgmgr/"_s;
  if (Page())
    Page()->SetHtml(lookkit::records::RecordTemplate().replace(u"aaaa"_s, built.body), QUrl::fromLocalFile(skin));
}

void CReportRecordView::OnBeforeNavigate2(const QString& url, DWORD, const QString&, const QByteArray&, const QString&,
                                          BOOL* cancel) {
  const ReportNavigation navigation = ReadReportNavigation(url);
  if (cancel) *cancel = navigation.cancel ? TRUE : FALSE;
  if (navigation.taken) Take(*navigation.taken);
}

// An id without evidence, such as a record already taken from this page, is ignored.
void CReportRecordView::Take(LONG id) {
  const auto found = m_evidence.find(id);
  if (found == m_evidence.end()) return;
  // The text is copied and its entry erased before the parent hears of it. SendMessage returns
  // only after the handler has run, so the pointer to this local stays valid that long and no
  // longer; a handler that loads another page replaces m_evidence without harm.
  const QString text = found->second;
  m_evidence.erase(found);
  if (CWnd* parent = GetParent()) (void)parent->SendMessage(WM_REPORT_RECORD_TAKEN, reinterpret_cast<WPARAM>(&text));
}

BOOL CReportRecordView::PreTranslateMessage(MSG* msg) {
  // The page is read only: keys other than Ctrl+C and shift-clicks go nowhere.
  const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
  // TRUE ends the message here. Ctrl+C returns FALSE directly, so the base class's
  // PreTranslateMessage sees no key press at all.
  if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)
    return msg->wParam == 'C' && (held & Qt::ControlModifier) ? FALSE : TRUE;
  if (msg->message == WM_LBUTTONDOWN && (held & Qt::ShiftModifier)) return TRUE;
  return CWYWebView::PreTranslateMessage(msg);
}

}  // namespace sundrix::dialogs
