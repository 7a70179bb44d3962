/*
 * Lays out a fixed form of captions and labels and fills it by one of two routes. Fill takes the
 * cached record for a buddy and otherwise sends a search whose reply arrives later in
 * OnSearchResult. Both routes write through SetText and SetName, which find labels by control id,
 * so the ids in the field table tie the layout to the data. The window must be created before
 * Fill, because the labels are made in OnInitDialog. WM_DESTROY cuts the callbacks, so late
 * replies and events do not reach the labels.
 */
#include "info/friend_info_view.h"

#include "calendar/birthday_util.h"
#include "info/info_reply.h"
#include "info/info_services.h"
#include "info/profile_rules.h"
#include "lookkit/statics.h"
#include "shared/base_data.h"
#include "shared/contact_info_event_sink.h"
#include "shared/field_read.h"
#include "widgetry/paint_messages.h"

using BaseData::ReadByte;
using BaseData::ReadDword;
using BaseData::ReadStr;
using BaseData::ReadWord;

using namespace Qt::StringLiterals;
namespace info = homedeck::info;

namespace {

constexpr int kRowHeight = 18;
constexpr COLORREF kText = RGB(0, 0, 0);

// One caption and the label beside it; a width of 0 runs to the right edge of the form.
struct Field {
  int id;
  const char16_t* caption;
  int x;
  int y;
  int width;
  int height = kRowHeight;
};

constexpr int kLeft = 10;
constexpr int kRight = 190;
constexpr int kCaptionWidth = 60;
constexpr int kHalfWidth = 110;

// The ids from kIdEmail to kIdEmail + 4 must keep the order of contactKeys in FillFromCache, which
// addresses them by offset. The remark row has no caption here because its caption needs an id of
// its own, so that it can be hidden.
constexpr Field kFields[] = {
    {info::kIdUin, u"帐号：", kLeft, 10, 0},
    {info::kIdName, u"昵称：", kLeft, 32, kHalfWidth},
    {info::kIdLongNick, u"个性签名：", kLeft, 54, 0},
    {info::kIdGenderLabel, u"性别：", kLeft, 76, kHalfWidth},
    {info::kIdAge, u"年龄：", kRight, 76, kHalfWidth},
    {info::kIdZodiacAnimal, u"生肖：", kLeft, 98, kHalfWidth},
    {info::kIdStarSign, u"星座：", kRight, 98, kHalfWidth},
    {info::kIdBlood, u"血型：", kLeft, 120, kHalfWidth},
    {info::kIdCareerLabel, u"职业：", kRight, 120, kHalfWidth},
    {info::kIdHometown, u"故乡：", kLeft, 142, kHalfWidth},
    {info::kIdCityLabel, u"所在地：", kRight, 142, kHalfWidth},
    {info::kIdInvestLevelLabel, u"投资级别：", kLeft, 164, kHalfWidth},
    {info::kIdStockYears, u"股龄：", kRight, 164, kHalfWidth},
    {info::kIdInvestExperience, u"投资经历：", kLeft, 186, 0, 36},
    {info::kIdSelStkMode, u"选股方式：", kLeft, 226, 0},
    {info::kIdOperateStyle, u"操作风格：", kLeft, 248, 0},
    {info::kIdEmail, u"电子邮件：", kLeft, 270, kHalfWidth},
    {info::kIdEmail + 1, u"手机：", kRight, 270, kHalfWidth},
    {info::kIdEmail + 2, u"电话：", kLeft, 292, kHalfWidth},
    {info::kIdEmail + 3, u"传真：", kRight, 292, kHalfWidth},
    {info::kIdEmail + 4, u"地址：", kLeft, 314, 0},
    {info::kIdRemark, nullptr, kLeft + kCaptionWidth, 346, 170},
};

constexpr CRect kRemarkCaption{kLeft, 346, kLeft + kCaptionWidth, 346 + kRowHeight};
// The remark label runs from 70 to 240, which leaves 10 units before this button.
constexpr CRect kRemarkButton{250, 342, 310, 364};

void MakeLabel(CStaticText& label, const QString& text, const RECT& rect, CWnd* parent, int id) {
  (void)label.Create(text, WS_CHILD | WS_VISIBLE, rect, parent, UINT(id));
  label.SetStyle(kText, kText, FALSE, FALSE);
  label.SetDefaultBrush(CFriendInfoView::kBackground);
  // DT_NOPREFIX keeps an ampersand in a user's text visible instead of turning it into an
  // underline. DT_WORDBREAK lets long text wrap, which the investment experience label uses with
  // its height of 36.
  label.SetDrawTextFormat(DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

}  // namespace

CFriendInfoView::CFriendInfoView(std::shared_ptr<info::InfoServices> services)
    : CDialog(kTemplate, nullptr),
      m_services(std::move(services)),
      m_events(ContactInfoEventSink::Make()),
      m_searchReply(info::InfoReply::Make()) {
  m_templateStyle = WS_CHILD | WS_VISIBLE;
}

CFriendInfoView::~CFriendInfoView() {
  // Detaching comes first, so that an event or a search reply arriving during the teardown finds
  // no handler.
  m_events->Detach();
  m_searchReply->Detach();
  if (m_registered) m_services->UnregisterInfoSink(static_cast<IContactIMInfoEvt*>(m_events.get()));
  if (m_hWnd) DestroyWindow();
}

// OnInitDialog runs inside Create, before the control id and the final rectangle are set. Code
// there must not depend on the view's size, and the label layout uses a fixed form width for this
// reason.
BOOL CFriendInfoView::CreateView(CWnd* parent, const RECT& rect, UINT id) {
  if (!Create(kTemplate, parent)) return FALSE;
  (void)SetDlgCtrlID(int(id));
  MoveWindow(rect);
  return TRUE;
}

BOOL CFriendInfoView::OnInitDialog() {
  CDialog::OnInitDialog();
  CreateLabels();
  if (m_tip.Create(this)) {
    m_tip.Activate(TRUE);
    // An empty rectangle contains no point, so this tool shows no tip for as long as its rectangle
    // stays empty.
    const CRect empty;
    (void)m_tip.AddTool(this, m_services->Text(u"CFATIP"_s), &empty, info::kCfaToolId);
  }
  return TRUE;
}

void CFriendInfoView::CreateLabels() {
  constexpr int kFormWidth = 370;
  for (const Field& field : kFields) {
    // The age row starts at 190, so its label runs from 250 to 360. The Uin row starts at 10 and
    // has width 0, so its label runs from 70 to the form's edge at 370.
    const int valueLeft = field.x + (field.caption ? kCaptionWidth : 0);
    const int right = field.width ? valueLeft + field.width : kFormWidth;
    if (field.caption) {
      auto caption = std::make_unique<CStaticText>();
      MakeLabel(*caption, QString::fromUtf16(field.caption), CRect(field.x, field.y, valueLeft, field.y + kRowHeight),
                this, 0);
      // The vector keeps the caption object alive as long as the view. These captions all have id
      // 0 and cannot be looked up one by one.
      m_captions.push_back(std::move(caption));
    }
    auto label = std::make_unique<CStaticText>();
    MakeLabel(*label, {}, CRect(valueLeft, field.y, right, field.y + field.height), this, field.id);
    m_labels[field.id] = std::move(label);
  }
  auto caption = std::make_unique<CStaticText>();
  MakeLabel(*caption, u"备注："_s, kRemarkCaption, this, info::kIdRemarkCaption);
  m_captions.push_back(std::move(caption));
  (void)m_remarkButton.Create(u"添加"_s, WS_CHILD | WS_VISIBLE | WS_TABSTOP, kRemarkButton, this,
                              UINT(info::kIdRemarkButton));
}

QString CFriendInfoView::LabelText(int id) const {
  const auto found = m_labels.find(id);
  return found == m_labels.end() ? QString() : found->second->GetWindowText();
}

// An unknown id is ignored, so a mistyped id shows up as a label that stays empty and not as an
// error.
void CFriendInfoView::SetText(int id, const QString& text) {
  if (const auto found = m_labels.find(id); found != m_labels.end()) found->second->SetWindowText(text);
}

void CFriendInfoView::SetName(const QString& name) {
  const auto found = m_labels.find(info::kIdName);
  if (found == m_labels.end()) return;
  CStaticText& label = *found->second;
  label.SetWindowText(name);
  CRect rect;
  label.GetWindowRect(&rect);
  // GetWindowRect gives screen coordinates, while MoveWindow on a child expects those of its
  // parent. Without the conversion the label would land off by the view's position on the screen.
  ScreenToClient(&rect);
  rect.right = rect.left + info::NameLabelWidth(name);
  label.MoveWindow(rect);
  // The mark sits one unit right of the fitted label, so it has to be worked out again whenever
  // the name changes.
  m_cfaMark = CPoint(rect.right + 1, rect.top);
}

void CFriendInfoView::Fill(DWORD uin, int showRemark) {
  m_uin = uin;
  m_showRemark = showRemark;
  if (!m_searching) {
    // The event only repaints and reads no new data. The handler tests m_searching again when it
    // runs, so a search started later also stops these repaints.
    m_events->SetHandler([this](LONG, DWORD uin) {
      if (uin == m_uin && !m_searching && m_hWnd)
        (void)RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    });
  }
  // Fill runs again on each refresh of the dialog, and the flag keeps the sink from being
  // registered twice.
  if (!m_registered) m_registered = m_services->RegisterInfoSink(static_cast<IContactIMInfoEvt*>(m_events.get()));
  // The remark button takes the inner skin on the first fill.
  if (!m_remarkButtonSkinned && m_remarkButton.GetSafeHwnd()) {
    m_remarkButton.SetInSideDefaultBitmaps();
    m_remarkButtonSkinned = true;
  }
  if (!m_showRemark) HideRemarkControls();
  // The cache route finishes before Fill returns. The search route returns at once and leaves the
  // labels unchanged until the reply comes.
  if (m_services->IsBuddy(uin))
    FillFromCache();
  else
    Search();
}

void CFriendInfoView::HideRemarkControls() {
  for (const int id : {info::kIdRemarkCaption, info::kIdRemark, info::kIdRemarkButton})
    if (CWnd* control = GetDlgItem(id)) (void)control->ShowWindow(SW_HIDE);
}

// Takes the numbers as they are, with no check here for a zero or missing date. The animal and age
// come from the year alone, the star sign from month and day.
void CFriendInfoView::ShowBirthday(int year, int month, int day) {
  SetText(info::kIdAge, QString::number(homedeck::AgeFromBirthYear(year)));
  SetText(info::kIdZodiacAnimal, homedeck::ZodiacAnimalName(year));
  SetText(info::kIdStarSign, homedeck::StarSignName(month, day));
}

void CFriendInfoView::FillFromCache() {
  ComPtr<IBaseData> record;
  // Without a record, the profile labels keep their earlier text, but the signature and remark
  // below are still updated, since they come from other services.
  if (SUCCEEDED(m_services->ContactInfo(m_uin, 3, record.Put())) && record) {
    IBaseData* data = record.get();
    const auto text = [this](const QString& key) { return m_services->Text(key); };
    SetText(info::kIdUin, QString::number(m_uin) + u" (通过输入查询ID进行搜索)"_s);
    SetName(ReadStr(data, u"strName"));
    SetText(info::kIdGenderLabel, info::GenderText(ReadByte(data, u"cGender")));
    ShowBirthday(ReadWord(data, u"wBirthYear"), ReadByte(data, u"cBirthMonth"), ReadByte(data, u"cBirthDay"));
    SetText(info::kIdBlood, info::BloodText(ReadDword(data, u"dwBlood")));
    // Stored levels are one above the number in the text key: a stored 3 asks for number 2.
    SetText(info::kIdInvestLevelLabel,
            text(info::NumberedKey(u"CONTACT_InvestLevel_"_s, int(ReadDword(data, u"dwInvestLevel")) - 1)));
    SetText(info::kIdInvestExperience,
            info::BitTexts(ReadDword(data, u"dwInvestExperience"), 11, u"CONTACT_InvestExperience_"_s, text));
    SetText(info::kIdSelStkMode, info::BitTexts(ReadDword(data, u"dwSelStkMode"), 8, u"CONTACT_SelStkMode_"_s, text));
    SetText(info::kIdOperateStyle,
            info::BitTexts(ReadDword(data, u"dwOperateStyle"), 4, u"CONTACT_OperateStyle_"_s, text));
    SetText(info::kIdStockYears, info::StockYearsText(ReadDword(data, u"dwStockYears")));
    const char16_t* contactKeys[] = {u"strEmail", u"strMobile", u"strPhone", u"strFax", u"strAddress"};
    // The offset picks the label: i = 2 writes strPhone to 6245, the label captioned for the
    // phone.
    for (int i = 0; i < 5; ++i) SetText(info::kIdEmail + i, ReadStr(data, contactKeys[i]));
    SetText(info::kIdCareerLabel, text(u"CONTACT_Career_"_s + QString::number(ReadDword(data, u"dwCareer"))));
    SetText(info::kIdHometown, m_services->AreaFullName(ReadDword(data, u"dwHometwon")));
    SetText(info::kIdCityLabel, m_services->AreaFullName(ReadDword(data, u"dwCity")));
  }
  SetText(info::kIdLongNick, m_services->LongNick(m_uin));
  RefreshRemark();
  // This comes after RefreshRemark, which changes texts but not visibility. With no relation
  // service the controls stay as they are. Nothing here shows them again once they are hidden.
  if (const auto relation = m_services->RelationType(m_uin); relation && (*relation == 0 || *relation == 2))
    HideRemarkControls();
}

void CFriendInfoView::RefreshRemark() {
  const auto remark = m_services->Remark(m_uin);
  if (!remark) return;
  SetText(info::kIdRemark, *remark);
  // The caption follows the remark: it offers to add one when the text is empty and to change it
  // otherwise.
  if (m_remarkButton.GetSafeHwnd()) m_remarkButton.SetWindowText(remark->isEmpty() ? u"添加"_s : u"修改"_s);
}

void CFriendInfoView::Search() {
  m_searching = true;
  // The routine is set before the request is sent, so even a reply delivered during the call is
  // handled.
  m_searchReply->SetRoutine([this](LONG code, IBaseData* result) { OnSearchResult(code, result); });
  (void)m_services->FindContact(QString::number(m_uin), m_searchReply->Keyed());
}

void CFriendInfoView::OnSearchResult(LONG code, IBaseData* result) {
  // The reply may come after the window has gone or without data, and the labels can only be
  // written while the window exists. A failed search therefore changes nothing on the form.
  if (code != CallbackResult::Success || !result || !m_hWnd) return;
  const DWORD found = ReadDword(result, u"dwUin");
  BOOL cfa = FALSE;
  (void)result->GetBool(u"bIsCFA", &cfa);
  m_cfa = cfa != FALSE;
  SetText(info::kIdUin, QString::number(found) + u" (通过输入查询ID进行搜索)"_s);
  SetName(ReadStr(result, u"strUserName"));
  SetText(info::kIdGenderLabel, info::GenderText(ReadByte(result, u"cSex")));
  INT64 birth = 0;
  // The search gives the birth date as seconds, unlike the cached record with its separate year,
  // month and day. If the field cannot be read, age, animal and star sign keep their earlier text.
  if (SUCCEEDED(result->GetInt64(u"qwBirth", &birth))) {
    const QDate date = info::DateFromSeconds(birth);
    ShowBirthday(date.year(), date.month(), date.day());
  }
  SetText(info::kIdStockYears, info::StockYearsText(ReadDword(result, u"dwStockYear")));
  SetText(info::kIdCityLabel, m_services->AreaFullName(ReadDword(result, u"dwAreaCode")));
}

LRESULT CFriendInfoView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Erasing is answered before anything else, with the same colour the labels use as their
  // background, so they blend into the form.
  if (const auto answer = widgetry::AnswerEraseWith(*this, message, wParam, kBackground)) return *answer;
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(DWORD(wParam)) == info::kIdRemarkButton && HIWORD(DWORD(wParam)) == BN_CLICKED) {
        // For the user's own Uin the click is swallowed without opening the editor. The services
        // are asked at each click, so the current account counts.
        if (m_uin != m_services->SelfUin()) m_services->EditRemark(m_uin, this);
        return 0;
      }
      break;
    case WM_DESTROY:
      // The base handler runs after this cleanup, so nothing can call back while it takes the
      // window down. Clearing the flag keeps the destructor from unregistering again.
      m_events->Detach();
      m_searchReply->Detach();
      if (m_registered) m_services->UnregisterInfoSink(static_cast<IContactIMInfoEvt*>(m_events.get()));
      m_registered = false;
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
