#include "items/file_item_wnd.h"

#include <algorithm>
#include <utility>

#include <QFileInfo>

#include "display/file_display.h"
#include "display/send_file_text.h"
#include "display/transfer_record.h"
#include "display/white_background.h"
#include "interfaces/file_transfer.h"
#include "interfaces/msg_pack.h"
#include "items/file_item_event_sink.h"
#include "items/file_item_owner.h"
#include "kernel/contacts/contact_util.h"
#include "lookkit/button_ex.h"
#include "lookkit/drawing.h"
#include "lookkit/progress_bar.h"
#include "lookkit/statics.h"
#include "port/ui/dialog_service.h"
#include "port/ui/gdi.h"
#include "port/ui/text_extent.h"
#include "port/ui/tooltip.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/path_util.h"
#include "storage/file_view.h"
#include "sundrix/app_util.h"

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {

constexpr DWORD kItemStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr COLORREF kTextColour = RGB(73, 72, 72);
constexpr COLORREF kCaptionColour = RGB(128, 128, 128);
constexpr COLORREF kButtonTextColour = RGB(244, 101, 0);
constexpr int kNoticeLifetimeMs = 10000;
constexpr RECT kToolTipArea{0, 0, kItemWidth, 60};
// Kept free between the speed and an amount that needs more than the skin's width.
constexpr int kFiguresGap = 4;

const QString kOfferCaption = u"收到文件请求:"_s;
const QString kSendCaption = u"发送文件请求:"_s;
const QString kReceiveCaption = u"接受文件:"_s;

void ShowIfCreated(CWnd* window, bool shown) {
  if (window && window->GetSafeHwnd()) window->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void Move(CWnd* window, int left, int top, int width, int height) {
  if (window && window->GetSafeHwnd()) window->MoveWindow(left, top, width, height, TRUE);
}

// The texts of a refused or failed sending that name the file; any other code names it as unknown.
struct NamedFailure {
  int result;
  const char16_t* textKey;
};
constexpr NamedFailure kNamedFailures[] = {
    {TransferResultCode::kRefusedByPeer, u"IDS_SENDFILE_ERROR_FILE_SEND_BEREFUSE"},
    {TransferResultCode::kUnsafePath, u"IDS_SENDFILE_ERROR_OPENFILEFAIL"},
    {TransferResultCode::kFileMissing, u"IDS_SENDFILE_ERROR_OPENFILEFAIL"},
    {TransferResultCode::kReadFailed, u"IDS_SENDFILE_ERROR_OPENFILEFAIL"},
    {TransferResultCode::kSameFile, u"IDS_SENDFILE_ERROR_FILE_SEND_REPEAT"},
    {TransferResultCode::kCannotOpen, u"IDS_SENDFILE_ERROR_FILE_OPEN_FAIL"},
    {TransferResultCode::kFileEmpty, u"IDS_SENDFILE_ERROR_FILE_SIZE_ZERO"},
    {TransferResultCode::kTooLarge, u"IDS_SENDFILE_ERROR_FILE_SIZE_TOO_BIG"},
    {TransferResultCode::kNameTooLong, u"IDS_SENDFILE_ERROR_FILE_NAME_TOO_LONG"},
};

QString NamedFailureKey(int result) {
  for (const NamedFailure& failure : kNamedFailures)
    if (failure.result == result) return QString::fromUtf16(failure.textKey);
  return u"IDS_SENDFILE_ERROR_UNKNOW"_s;
}

}  // namespace

CFileItemWnd::CFileItemWnd(ServiceSource services)
    : m_sink(FileItemEventSink::Make()), m_services(std::move(services)) {
  m_sink->onAccepted = [this](DWORD uin, DWORD cookie, DWORD size) { return OnAccepted(uin, cookie, size); };
  m_sink->onProgress = [this](DWORD uin, DWORD cookie, DWORD total, DWORD done, DWORD speed) {
    return OnProgress(uin, cookie, total, done, speed);
  };
  m_sink->onComplete = [this](DWORD uin, DWORD cookie, int result, IBaseData* data) {
    return OnComplete(uin, cookie, result, data);
  };
  m_sink->onReport = [this](DWORD uin, DWORD cookie, IBaseData* data) { return OnReport(uin, cookie, data); };
}

CFileItemWnd::~CFileItemWnd() {
  UnregisterSink();
  m_sink->Clear();
}

void CFileItemWnd::UnregisterSink() {
  (void)CsCmd::UnregisterExtension(uuidof<IFileTransferEvent>(), static_cast<IFileTransferEvent*>(m_sink.get()));
}

IFileTransferEvent* CFileItemWnd::EventSink() const { return m_sink.get(); }

void CFileItemWnd::SetOwner(IFileItemOwner* owner) { m_owner = ComPtr<IFileItemOwner>(owner); }

ComPtr<IFileTransferMgr> CFileItemWnd::Manager() const { return FindService<IFileTransferMgr>(m_services); }

BOOL CFileItemWnd::Create(UINT id, CWnd* panel, const RECT& rect) {
  if (!CreateEx(0, QString(), u"FileItemWnd"_s, kItemStyle, rect, panel, id)) return FALSE;
  m_lastWidth = kItemWidth;
  CreateControls();
  Layout(std::min(int(rect.right - rect.left), kItemWidth));
  return TRUE;
}

void CFileItemWnd::CreateControls() {
  m_progress = std::make_unique<CProgressBar>();
  (void)m_progress->Create(RECT{8, 61, 204, 71}, this, kItemProgressId);
  (void)m_progress->put_background_file(lookkit::SkinPath(u"Chat\\FileTransfer\\progress_background.bmp"_s));
  (void)m_progress->put_foreground_file(lookkit::SkinPath(u"Chat\\FileTransfer\\progress_forground.bmp"_s));
  m_icon = std::make_unique<CImageStatic>();
  (void)m_icon->Create(WS_CHILD | WS_VISIBLE, RECT{9, 19, 41, 51}, this, kItemIconId);
  const auto label = [this](std::unique_ptr<CStaticText>& text, const RECT& rect, UINT id, COLORREF colour) {
    text = std::make_unique<CStaticText>();
    (void)text->Create(QString(), WS_CHILD | WS_VISIBLE, rect, this, id);
    // Set rather than left to the label's fallback, so that measuring sees the drawn font.
    text->SetFont(g_DefaultFont.GetFont(), FALSE);
    text->SetStyle(colour, 0, FALSE, FALSE);
    text->SetDefaultBrush(RGB(255, 255, 255));
  };
  label(m_name, RECT{44, 39, 190, 51}, kItemTextId, kTextColour);
  label(m_caption, RECT{44, 21, 190, 33}, kItemTextId, kCaptionColour);
  label(m_speed, RECT{12, 78, 112, 90}, kItemSpeedId, kTextColour);
  label(m_amount, RECT{kItemWidth - 98, 78, kItemWidth - 18, 90}, kItemAmountId, kTextColour);
  const auto button = [this](std::unique_ptr<CButtonEx>& made, const QString& text, const RECT& rect, UINT id,
                             bool visible) {
    made = std::make_unique<CButtonEx>();
    (void)made->Create(text, WS_CHILD | (visible ? WS_VISIBLE : 0) | BS_PUSHBUTTON, rect, this, id);
    const QString picture = lookkit::SkinPath(u"Chat\\filetrans_btnbk.bmp"_s);
    (void)made->SetBitmaps(picture, picture, picture);
    made->SetDrawStyle(false);
    made->SetTextColor(kButtonTextColour);
    made->MoveWindow(rect);
  };
  button(m_cancel, u"取消"_s, RECT{181, 91, 205, 103}, kItemCancelId, true);
  button(m_accept, u"接受"_s, RECT{109, 91, 133, 103}, kItemAcceptId, false);
  button(m_saveAs, u"另存为"_s, RECT{139, 91, 175, 103}, kItemSaveAsId, false);
  m_rows = LayOutItemRows(TextExtentOf(*m_name).cy, TextExtentOf(*m_cancel).cy);
  Move(m_caption.get(), 44, m_rows.captionTop, 146, m_rows.textHeight);
  Move(m_name.get(), 44, m_rows.nameTop, 146, m_rows.textHeight);

  const QString name = PathUtil::GetFileName(m_path);
  (void)m_icon->put_file(GetFileIconPath(m_path));
  SetText(m_name.get(), ShortenFileName(name));
  SetText(m_caption.get(), kSendCaption);
  SetAmount(m_sizeText);
  m_tip = std::make_unique<CToolTipCtrl>();
  if (m_tip->Create(this)) {
    m_tip->Activate(TRUE);
    (void)m_tip->AddTool(this, name, &kToolTipArea, GetDlgCtrlID());
  }
}

void CFileItemWnd::SetText(CStaticText* label, const QString& text) {
  if (!label || !label->GetSafeHwnd()) return;
  label->SetWindowText(text);
  label->Invalidate();
}

void CFileItemWnd::SetAmount(const QString& text) {
  SetText(m_amount.get(), text);
  PlaceFigures();
}

QString CFileItemWnd::Caption() const { return m_caption ? m_caption->GetWindowText() : QString(); }
QString CFileItemWnd::AmountText() const { return m_amount ? m_amount->GetWindowText() : QString(); }
QString CFileItemWnd::SpeedText() const { return m_speed ? m_speed->GetWindowText() : QString(); }

CButtonEx* CFileItemWnd::Button(UINT id) const {
  switch (id) {
    case kItemCancelId:
      return m_cancel.get();
    case kItemAcceptId:
      return m_accept.get();
    case kItemSaveAsId:
      return m_saveAs.get();
    default:
      return nullptr;
  }
}

HRESULT CFileItemWnd::StartSend(const QString& path, DWORD uin) {
  m_uin = uin;
  m_path = path;
  const auto transfers = Manager();
  if (!transfers) return E_FAIL;
  m_fileSize = DWORD(QFileInfo(StorageBase::File::ConvertToPureFile(path)).size());
  m_sizeText = FormatFileSize(m_fileSize);
  int result = 0;
  const GUID app = kFileTransferAppId;
  if (FAILED(transfers->SendFile(&app, uin, BStr(path).get(), 0, &m_cookie, &result))) return E_FAIL;
  m_state = kItemRequesting;
  return S_OK;
}

void CFileItemWnd::ShowIncoming(DWORD uin, DWORD cookie, const QString& fileName, DWORD fileSize, DWORD receivedLength,
                                IBaseData* data) {
  QString prompt;
  if (data) (void)BaseData::GetStr(data, u"strSecurityPrompt", prompt);
  m_uin = uin;
  if (!prompt.isEmpty()) Record(kRecordSecurityFlagged, m_state, fileName, data);
  m_sizeText = FormatFileSize(fileSize);
  m_fileSize = fileSize;
  m_path = fileName;
  m_cookie = cookie;
  m_state = kItemOffered;
  (void)m_icon->put_file(GetFileIconPath(fileName));
  const QString shortName = ShortenFileName(fileName);
  SetText(m_name.get(), shortName);
  if (m_tip && m_tip->GetSafeHwnd()) {
    m_tip->DelTool(this, GetDlgCtrlID());
    (void)m_tip->AddTool(this, fileName, &kToolTipArea, GetDlgCtrlID());
  }
  if (!Manager()) return;
  SetText(m_caption.get(), kOfferCaption);
  if (receivedLength != 0) {
    m_accept->SetWindowText(SendFileText(u"IDS_SENDFILE_CONTINUE_RECEIVE"_s));
    MoveButton(m_accept.get(), 73, 48);
    m_saveAs->SetWindowText(SendFileText(u"IDS_SENDFILE_RERECEIVE"_s));
    MoveButton(m_saveAs.get(), 127, 48);
  }
  ShowIfCreated(m_accept.get(), true);
  ShowIfCreated(m_saveAs.get(), true);
  m_cancel->SetWindowText(u"拒绝"_s);
  m_cancel->Invalidate();
  SetAmount(m_sizeText);
  (void)m_progress->SetRange(0, fileSize);
  (void)m_progress->SetPos(0);
  ShowIfCreated(m_progress.get(), true);
  if (receivedLength != 0)
    Notify(SendFileText(u"IDS_SENDFILE_RECVING_CONTINUE_REVEIVE"_s,
                        {shortName, m_sizeText, FormatFileSize(receivedLength)}));
  else
    Notify(SendFileText(u"IDS_SENDFILE_BEREQUEST_BLUEBAR_TIP"_s, {shortName, m_sizeText}));
  ChatAppUtil::FlashChatSessionWnd(uin, 0);
}

void CFileItemWnd::ShowTransfer() {
  (void)m_progress->SetRange(0, m_fileSize);
  (void)m_progress->SetPos(0);
  for (CWnd* shown : std::initializer_list<CWnd*>{m_progress.get(), m_speed.get(), m_amount.get(), m_name.get()})
    ShowIfCreated(shown, true);
  ShowIfCreated(m_accept.get(), false);
  ShowIfCreated(m_saveAs.get(), false);
  m_cancel->SetWindowText(u"取消"_s);
  m_cancel->Invalidate();
  SetAmount(u"0K/"_s + m_sizeText);
}

void CFileItemWnd::Accept() {
  const auto transfers = Manager();
  if (!transfers || m_state != kItemOffered) return;
  QString folder = QString::fromUtf16(PathAlias::UserDataFileRecv);
  ComPtr<IFileTransfersSetting> settings;
  BStr chosen;
  if (SUCCEEDED(transfers->GetSettings(settings.Put())) && settings &&
      SUCCEEDED(settings->GetRecvFilePath(chosen.Put())) && chosen.Length() > 0)
    folder = QString::fromUtf16(PathAlias::OSRoot) + chosen.ToQString();
  if (!folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'\\';
  int error = 0;
  BStr saved;
  if (SUCCEEDED(transfers->Accept(m_uin, m_cookie, BStr(folder).get(), nullptr, &error, saved.Put()))) {
    m_state = kItemReceiving;
    SetText(m_caption.get(), kReceiveCaption);
    ShowTransfer();
    return;
  }
  ReportAcceptError(error, StorageBase::File::ConvertToPureFile(folder));
}

void CFileItemWnd::SaveAs() {
  const auto transfers = Manager();
  if (!transfers || m_state != kItemOffered) return;
  const QString extension = FileTypeWord(m_path);
  const QString filter = extension + u" Files(*."_s + extension + u")|*."_s + extension + u"|All Files(*.*)|*.*||"_s;
  m_path = PathUtil::GetFileName(m_path);
  // The dialog asks only before overwriting; the item may end while it is open.
  const auto chosen = port::ui::SaveFile(nullptr, m_path, filter);
  if (chosen.OwnerGone() || chosen->isEmpty()) return;
  m_path = *chosen;
  if (m_state == kItemEnded) return;
  m_path = QString::fromUtf16(PathAlias::OSRoot) + *chosen;
  int error = 0;
  BStr saved;
  if (SUCCEEDED(transfers->Accept(m_uin, m_cookie, nullptr, BStr(m_path).get(), &error, saved.Put()))) {
    m_state = kItemReceiving;
    Notify(SendFileText(u"IDS_SENDFILE_RECEIVE_BLUEBAR"_s));
    SetText(m_caption.get(), kReceiveCaption);
    ShowTransfer();
    return;
  }
  ReportAcceptError(error, QFileInfo(*chosen).absolutePath());
}

void CFileItemWnd::ReportAcceptError(int error, const QString& place) {
  // Where a drive would be named, the folder is.
  if (error == TransferResultCode::kNoSpace)
    Notify(SendFileText(u"IDS_SENDFILE_ERROR_NO_ENOUGH_SPACE"_s, {place}));
  else if (error == TransferResultCode::kNameTooLong)
    Notify(SendFileText(u"IDS_SENDFILE_ERROR_FILE_FULL_NAME_TOO_LONG"_s));
}

void CFileItemWnd::Cancel() {
  const auto transfers = Manager();
  if (!transfers) return;
  switch (m_state) {
    case kItemRequesting:
      (void)transfers->Cancel(m_uin, m_cookie);
      m_state = kItemEnded;
      Record(TransferResultCode::kLocalStop, kItemEnded, m_path, nullptr);
      Finish();
      return;
    case kItemOffered:
      Refuse();
      return;
    case kItemSending:
    case kItemReceiving:
      Record(kRecordSelfCancelRunning, m_state, m_path, nullptr);
      (void)transfers->Close(m_uin, m_cookie);
      Finish();
      return;
    default:
      return;
  }
}

void CFileItemWnd::Refuse() {
  const auto transfers = Manager();
  if (!transfers) return;
  Record(TransferResultCode::kSecurityRefused, m_state, m_path, nullptr);
  (void)transfers->Refuse(m_uin, m_cookie);
  Finish();
}

HRESULT CFileItemWnd::CancelByState() {
  const auto transfers = Manager();
  if (!transfers) return E_POINTER;
  switch (m_state) {
    case kItemRequesting:
      (void)transfers->Cancel(m_uin, m_cookie);
      break;
    case kItemOffered:
      (void)transfers->Refuse(m_uin, m_cookie);
      break;
    case kItemSending:
    case kItemReceiving:
      (void)transfers->Close(m_uin, m_cookie);
      break;
    default:
      return S_OK;
  }
  m_state = kItemEnded;
  return S_OK;
}

void CFileItemWnd::Record(int eventCode, int side, const QString& path, IBaseData* data) {
  ComPtr<IIMMsgPack> pack;
  if (BuildTransferRecord(m_services, m_transferred, m_uin, path, m_fileSize, side, eventCode, pack.Put(), data) &&
      pack)
    ChatAppUtil::SetSessionFont(m_uin, pack.get());
}

void CFileItemWnd::Notify(const QString& text) { (void)ShowTransferNotice(m_uin, text, kNoticeLifetimeMs); }

void CFileItemWnd::Finish() {
  m_state = kItemEnded;
  // The owner may destroy this item: hold the owner, touch nothing after the call.
  if (const ComPtr<IFileItemOwner> owner = m_owner) (void)owner->RemoveItem(m_cookie);
}

HRESULT CFileItemWnd::OnAccepted(DWORD uin, DWORD cookie, DWORD fileSize) {
  if (!IsMine(uin, cookie)) return E_FAIL;
  m_state = kItemSending;
  Notify(SendFileText(u"IDS_SENDFILE_BEACCEPT"_s));
  m_fileSize = fileSize;
  m_sizeText = FormatFileSize(fileSize);
  ShowTransfer();
  return S_OK;
}

HRESULT CFileItemWnd::OnProgress(DWORD uin, DWORD cookie, DWORD total, DWORD done, DWORD speed) {
  if (!IsMine(uin, cookie)) return E_FAIL;
  m_transferred = std::min(done, total);
  if (m_progress) (void)m_progress->SetPos(m_transferred);
  SetAmount(FormatFileSize(m_transferred) + u"/"_s + m_sizeText);
  SetText(m_speed.get(), SendFileText(u"IDS_SENDFILE_TRANSFERING_TRANSFERSPEED"_s, {QString::number(speed / 1024)}));
  return S_OK;
}

HRESULT CFileItemWnd::OnComplete(DWORD uin, DWORD cookie, int result, IBaseData* data) {
  if (!IsMine(uin, cookie)) return E_FAIL;
  QString savedPath;
  if (data) (void)BaseData::GetStr(data, u"strSaveFileName", savedPath);
  switch (result) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 7:
    case 8:
    case 12:
    case 15:
    case 25:
      Record(result, m_state, savedPath, data);
      break;
    default:
      break;
  }
  Finish();
  return S_OK;
}

HRESULT CFileItemWnd::OnReport(DWORD uin, DWORD cookie, IBaseData* data) {
  if (!IsMine(uin, cookie)) return E_FAIL;
  QString fileName;
  int result = 0;
  if (data) {
    (void)BaseData::GetStr(data, u"strFileName", fileName);
    (void)data->GetInt(u"nResult", &result);
  }
  QString alias;
  QString pathPart = fileName;
  if (QString rest; StorageBase::Misc::SplitQNC(fileName, alias, rest)) pathPart = rest;
  const QString name = ShortenFileName(PathUtil::GetFileName(pathPart));
  if (result == 0) {
    if (!ContactUtil::IsContactOnline(m_services, m_uin)) Notify(SendFileText(u"IDS_SENDFILE_NOONLINE_HINT"_s));
    m_state = kItemRequesting;
    return S_OK;
  }
  if (result == 7 || result == TransferResultCode::kConnectionFailed)
    Notify(SendFileText(u"IDS_SENDFILE_ERROR_CONNECT_FAIL"_s));
  else if (result == TransferResultCode::kNoSpace)
    Notify(SendFileText(u"IDS_SENDFILE_ERROR_NO_ENOUGH_SPACE"_s, {QFileInfo(pathPart).path()}));
  else
    Notify(SendFileText(NamedFailureKey(result), {name}));
  Finish();
  return E_FAIL;
}

void CFileItemWnd::Layout(int width) {
  m_narrow = width - m_lastWidth < 0;
  m_lastWidth = width;
  Move(m_progress.get(), m_narrow ? 1 : 8, m_rows.progressTop, 196, kItemProgressHeight);
  PlaceFigures();
  MoveButton(m_cancel.get(), m_narrow ? 167 : 181, m_narrow ? 38 : 24);
  MoveButton(m_accept.get(), m_narrow ? 95 : 109, m_narrow ? 38 : 24);
  MoveButton(m_saveAs.get(), m_narrow ? 125 : 139, m_narrow ? 50 : 36);
}

void CFileItemWnd::PlaceFigures() {
  if (!m_amount || !m_amount->GetSafeHwnd()) return;
  // The amount keeps its right edge and reaches further left when its text needs it; the
  // speed ends before it.
  const int right = m_lastWidth - (m_narrow ? 10 : 18);
  const int left = std::min(m_lastWidth - (m_narrow ? 106 : 98), right - int(TextExtentOf(*m_amount).cx));
  Move(m_amount.get(), left, m_rows.figuresTop, right - left, m_rows.textHeight);
  Move(m_speed.get(), 12, m_rows.figuresTop, std::min(100, left - kFiguresGap - 12), m_rows.textHeight);
}

void CFileItemWnd::MoveButton(CButtonEx* button, int left, int width) {
  Move(button, left, m_rows.buttonsTop, width, m_rows.buttonHeight);
}

BOOL CFileItemWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kItemAcceptId:
      Accept();
      return TRUE;
    case kItemSaveAsId:
      SaveAs();
      return TRUE;
    case kItemCancelId:
      Cancel();
      return TRUE;
    case kItemRefuseCommand:
      Refuse();
      return TRUE;
    default:
      return CWnd::OnCommand(wParam, lParam);
  }
}

LRESULT CFileItemWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT painted = 0; PaintWhiteBackground(*this, message, wParam, painted)) return painted;
  switch (message) {
    case WM_SIZE:
      if (m_lastWidth != 0) Layout(LOWORD(lParam));
      break;
    case WM_DESTROY:
      UnregisterSink();
      m_state = kItemEnded;
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace talkpane
