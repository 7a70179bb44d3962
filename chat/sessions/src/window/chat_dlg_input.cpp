// The chat window's keys, sending, send mode, dropped files, appended messages with stock
// links, stored messages put into the input box, and the stock popup's timers.
#include <QApplication>
#include <QDateTime>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>

#include "interfaces/chat_session.h"
#include "interfaces/file_transfer.h"
#include "interfaces/homedeck.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "interfaces/talkpane_setting.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/char_format.h"
#include "kernel/messages/msg_util.h"
#include "lookkit/menu_xp.h"
#include "port/ui/menu.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "stocktip/chat_stock_info_dlg.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "window/chat_dlg.h"
#include "window/chat_dlg_parts.h"

using namespace Qt::StringLiterals;
using CsCmd::Service;

namespace {

constexpr UINT kMenuSendByEnter = 10000;
constexpr UINT kMenuSendByCtrlEnter = 10001;
constexpr UINT_PTR kStockShowTimer = 25;
constexpr UINT_PTR kStockGraceTimer = 32;
constexpr UINT_PTR kStockWatchTimer = 33;
constexpr COLORREF kHeaderColour = 0x616161;
constexpr int kStockCodeLength = 6;
constexpr int kMaxDroppedPath = 520;

// Notes the modifiers of each key pressed in the window: key messages carry no modifiers,
// and a key sent to a control by another program does not change the keyboard's state.
// Installed on the application, so it sees the key before the window's key handling.
class KeyModifierWatch : public QObject {
 public:
  KeyModifierWatch(QWidget* window, Qt::KeyboardModifiers& modifiers) : m_window(window), m_modifiers(modifiers) {}
  // Sees every object of the application, Qt's internal ones too, whose type information the
  // sanitizer's dynamic type check cannot follow.
  __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !object->isWidgetType()) return false;
    if (static_cast<QWidget*>(object)->window() == m_window) m_modifiers = static_cast<QKeyEvent*>(event)->modifiers();
    return false;
  }

 private:
  QWidget* m_window;
  Qt::KeyboardModifiers& m_modifiers;
};

// Files dragged onto the window are sent one by one; other data is refused.
class DropFilter : public QObject {
 public:
  explicit DropFilter(CChatDlg* owner) : m_owner(owner) {}
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (hasFiles(drag->mimeData())) {
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        } else {
          drag->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!hasFiles(drop->mimeData())) return false;
        for (const QUrl& url : drop->mimeData()->urls()) {
          const QString path = url.toLocalFile();
          if (!path.isEmpty() && path.size() <= kMaxDroppedPath)
            m_owner->SendMessage(talkpane::kMsgFileDropped, reinterpret_cast<WPARAM>(path.utf16()), 0);
        }
        drop->acceptProposedAction();
        return true;
      }
      default:
        return false;
    }
  }

 private:
  static bool hasFiles(const QMimeData* data) {
    if (!data || !data->hasUrls()) return false;
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) return true;
    return false;
  }
  CChatDlg* m_owner;
};

// The format of a message's properties record.
CHARFORMATW formatOfPack(IIMMsgPack* pack) {
  CHARFORMATW format;
  ComPtr<IBaseData> font;
  if (pack && SUCCEEDED(pack->GetFont(font.put())) && font) (void)MsgUtil::DataToFont(font.get(), format);
  return format;
}

QString timeOfPack(IIMMsgPack* pack) {
  const QDateTime time = QDateTime::fromSecsSinceEpoch(MsgUtil::GetMsgTime(pack));
  return time.toString(u"HH:mm:ss"_s);
}

}  // namespace

// --- Keys -----------------------------------------------------------------------------------

BOOL CChatDlg::PreTranslateMessage(MSG* msg) {
  switch (translateKey(msg)) {
    case KeyRoute::kConsumed:
      return TRUE;
    case KeyRoute::kDispatch:
      return FALSE;
    case KeyRoute::kBase:
      break;
  }
  return CBaseDlg::PreTranslateMessage(msg);
}

bool CChatDlg::inputHasFocus(const MSG& msg) const {
  // A key goes to the focused window, so the message's window tells.
  const CWnd* box = m_parts->input.get();
  const CWnd* target = CWnd::FromHandle(msg.hwnd);
  return box && target && (target == box || box->IsChild(target));
}

CChatDlg::KeyRoute CChatDlg::translateKey(MSG* msg) {
  Parts& p = *m_parts;
  const Qt::KeyboardModifiers modifiers = p.keyModifiers;
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    if (p.topicEdit.m_hWnd && p.topicEdit.IsWindowVisible()) {
      ComPtr<IBaseData> data;
      if (BaseData::CreateData(data.put())) {
        (void)data->SetByte(kChatMouseEventKey, talkpane::kHeaderMouseElsewhere);
        (void)sendToSession(kChatEventHeaderMouse, data.get());
      }
      return KeyRoute::kConsumed;
    }
    // Without the settings Enter is left to the focused control.
    const auto settings = Service<ITalkpaneSetting>();
    if (!settings) return KeyRoute::kDispatch;
    if (!inputHasFocus(*msg)) return KeyRoute::kBase;
    BOOL byEnter = FALSE;
    (void)settings->GetSendMsgByEnter(&byEnter);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (ctrl != !byEnter) {
      // The key starts a new line in the input box.
      if (QTextEdit* edit = p.input->textEdit()) edit->textCursor().insertBlock();
      return KeyRoute::kConsumed;
    }
    Send();
    return KeyRoute::kConsumed;
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == 'S' && modifiers.testFlag(Qt::AltModifier)) {
    Send();
    return KeyRoute::kConsumed;
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    const QTextEdit* edit = p.input ? p.input->textEdit() : nullptr;
    const auto homedeck = Service<IHomedeckMgr>();
    if (!edit || edit->document()->isEmpty() || !homedeck) return KeyRoute::kBase;
    if (SUCCEEDED(homedeck->ShowMessageBox(u"提示"_s, DOR::LoadStringW(u"Escape_Ask"_s), 2, nullptr))) RequestClose();
    return KeyRoute::kConsumed;
  }
  if (msg->message == WM_LBUTTONUP) {
    CPoint point(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
    if (CWnd* target = CWnd::FromHandle(msg->hwnd); target && target != this) {
      target->ClientToScreen(&point);
      ScreenToClient(&point);
    }
    if (!p.topicRect.PtInRect(point)) {
      ComPtr<IBaseData> data;
      if (BaseData::CreateData(data.put())) {
        (void)data->SetByte(kChatMouseEventKey, talkpane::kHeaderMouseElsewhere);
        (void)sendToSession(kChatEventHeaderMouse, data.get());
      }
    }
  }
  return KeyRoute::kBase;
}

// --- Sending --------------------------------------------------------------------------------

void CChatDlg::Send() {
  Parts& p = *m_parts;
  WORD status = 0;
  if (!ContactUtil::GetContactStatus(ContactUtil::GetSelfUin(), status)) status = 0;
  if (status == 0) {
    if (p.view) RichEditAppendNoticeText(DOR::LoadStringW(u"SendNotOnline"_s) + u"\r\n"_s, *p.view);
    return;
  }
  const auto sessions = Service<IChatSessionMgr>();
  ComPtr<IChatSession> session;
  if (sessions && SUCCEEDED(sessions->FindSession(p.key, p.kind, session.put())) && session) (void)session->SendInput();
  if (p.input && p.input->m_hWnd) p.input->SetFocus();
}

void CChatDlg::updateSendTip() {
  BOOL byEnter = FALSE;
  if (const auto settings = Service<ITalkpaneSetting>()) (void)settings->GetSendMsgByEnter(&byEnter);
  m_parts->send.SetToolTip(DOR::LoadStringW(byEnter ? u"SendBtnTip2"_s : u"SendBtnTip1"_s));
}

void CChatDlg::onSendModeMenu() {
  const auto settings = Service<ITalkpaneSetting>();
  if (!settings) return;
  BOOL byEnter = FALSE;
  (void)settings->GetSendMsgByEnter(&byEnter);
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  (void)menu.AppendODMenu(MF_STRING | (byEnter ? MF_CHECKED : 0U),
                          new CMenuXPText(kMenuSendByEnter, DOR::LoadStringW(u"SendByEnter"_s)));
  (void)menu.AppendODMenu(MF_STRING | (byEnter ? 0U : MF_CHECKED),
                          new CMenuXPText(kMenuSendByCtrlEnter, DOR::LoadStringW(u"SendByCtrlEnter"_s)));
  CRect arrow;
  m_parts->sendMode.GetWindowRect(&arrow);
  if (QWidget* w = widget()) w->activateWindow();
  (void)menu.TrackPopupMenu(TPM_LEFTBUTTON, arrow.left, arrow.bottom, this);
}

void CChatDlg::setSendMode(BOOL byEnter) {
  const auto settings = Service<ITalkpaneSetting>();
  if (!settings || FAILED(settings->SetSendMsgByEnter(byEnter))) return;
  m_parts->send.SetToolTip(DOR::LoadStringW(byEnter ? u"SendBtnTip2"_s : u"SendBtnTip1"_s));
}

// --- Files, faces, face shortcuts -----------------------------------------------------------

void CChatDlg::sendFile(const QString& path) {
  if (m_parts->kind != kChatSessionBuddy && m_parts->kind != kChatSessionTemp) return;
  if (const auto transfer = Service<IFileTransferFrameMgr>()) (void)transfer->SendFile(m_parts->key, BStr(path).get());
}

void CChatDlg::onFacePicked(WPARAM face, LPARAM path) {
  Parts& p = *m_parts;
  if (!p.input) return;
  // A custom face comes with its picture; system face number n is face n - 1.
  if (const auto* file = reinterpret_cast<const char16_t*>(path))
    (void)RichEditInsertPicture(*p.input, QString::fromUtf16(file));
  else if (face >= 1)
    (void)RichEditInsertSysFace(*p.input, LONG(face) - 1);
  if (p.input->m_hWnd) p.input->SetFocus();
}

void CChatDlg::onInputUpdated() {
  Parts& p = *m_parts;
  const auto settings = Service<ITalkpaneSetting>();
  BOOL faces = FALSE;
  if (!settings || FAILED(settings->GetFaceCfg(&faces)) || !faces || !p.input || !p.input->textEdit()) return;
  QTextEdit* edit = p.input->textEdit();
  const QString text = edit->toPlainText();
  if (text == p.rememberedInput) return;
  p.rememberedInput = text;
  RichEditReplaceFaceShortcuts(*p.input, text, edit->textCursor().position());
}

// --- Appending ------------------------------------------------------------------------------

void CChatDlg::appendPackParts(CChatRichEdit& box, IIMMsgPack* pack, const CHARFORMATW& format, bool withStockLinks) {
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  for (LONG i = 0; i < count; ++i) {
    BYTE type = 0;
    (void)pack->GetElemType(i, &type);
    if (type == MSG_ELEM_TEXT) {
      ComPtr<IIMMsgText> part;
      BStr text;
      if (FAILED(pack->GetElem(i, uuidof<IIMMsgText>(), reinterpret_cast<void**>(part.put()))) || !part ||
          FAILED(part->GetText(text.put())))
        continue;
      if (withStockLinks)
        AppendTextWithStockCodes(text.toQString(), format);
      else
        RichEditAppendFormattedText(box, text.toQString(), format, TRUE);
    } else if (type == MSG_ELEM_SYSFACE) {
      ComPtr<IIMMsgSysFace> part;
      BYTE index = 0;
      if (SUCCEEDED(pack->GetElem(i, uuidof<IIMMsgSysFace>(), reinterpret_cast<void**>(part.put()))) && part &&
          SUCCEEDED(part->GetIndex(&index)))
        (void)RichEditInsertSysFace(box, index);
    } else if (type == MSG_ELEM_IMAGE) {
      ComPtr<IIMMsgImage> part;
      BStr path;
      if (SUCCEEDED(pack->GetElem(i, uuidof<IIMMsgImage>(), reinterpret_cast<void**>(part.put()))) && part &&
          SUCCEEDED(part->GetPath(path.put())) &&
          QFileInfo::exists(StorageBase::File::ConvertToPureFile(path.toQString())))
        (void)RichEditInsertPicture(box, path.toQString());
    }
  }
}

void CChatDlg::AppendSentMessage(IIMMsgPack* pack, const QString& senderName) {
  Parts& p = *m_parts;
  clearStockPopup();
  if (!pack || !p.view) return;
  const CHARFORMATW format = formatOfPack(pack);
  RichEditAppendParagraph(*p.view, senderName + u" "_s + timeOfPack(pack) + u"\r\n"_s, kHeaderColour);
  appendPackParts(*p.view, pack, format, true);
  CHARFORMATW plain;
  RichEditGetDefaultFont(*p.view, &plain);
  RichEditAppendFormattedText(*p.view, u"\r\n"_s, plain, TRUE);
  if (QTextEdit* edit = p.view->textEdit()) edit->moveCursor(QTextCursor::End);
}

void CChatDlg::AppendTextWithStockCodes(const QString& text, const CHARFORMATW& format) {
  Parts& p = *m_parts;
  if (!p.view) return;
  ComPtr<IBaseArray> codes;
  UINT count = 0;
  if (const auto sessions = Service<IChatSessionMgr>()) (void)sessions->ParseStockCodes(BStr(text).get(), codes.put());
  if (codes) (void)codes->GetCount(&count);
  if (count == 0) {
    RichEditAppendFormattedText(*p.view, text, format, TRUE);
    return;
  }
  qsizetype current = 0;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> entry;
    if (FAILED(codes->GetData(i, entry.put())) || !entry) continue;
    DWORD position = 0;
    DWORD index = 0;
    QString code;
    (void)entry->GetDword(u"dwStockPos", &position);
    (void)entry->GetDword(u"dwStockIndex", &index);
    (void)BaseData::GetStr(entry.get(), u"bsStockCode", code);
    if (qsizetype(position) < current || qsizetype(position) > text.size()) continue;
    if (qsizetype(position) > current)
      RichEditAppendFormattedText(*p.view, text.mid(current, qsizetype(position) - current), format, TRUE);
    RichEditAppendLink(*p.view, code, LONG(code.toLong()), LONG(index), kRichLinkStock);
    current = qsizetype(position) + kStockCodeLength;
  }
  if (current < text.size()) RichEditAppendFormattedText(*p.view, text.mid(current), format, TRUE);
}

void CChatDlg::putStoredMessage(LONG id) {
  Parts& p = *m_parts;
  const auto storage = Service<IMsgStorage>();
  if (!storage || !p.input) return;
  BStr aspect, listName;
  LONG key = 0;
  ComPtr<IIMMsgPack> pack;
  ComPtr<IBaseData> attributes;
  if (FAILED(storage->GetRecordById(id, aspect.put(), &key, listName.put(), pack.put(), attributes.put())) || !pack)
    return;
  QString sender;
  if (attributes) (void)BaseData::GetStr(attributes.get(), u"strSenderShowName", sender);
  CHARFORMATW plain;
  RichEditGetDefaultFont(*p.input, &plain);
  RichEditAppendFormattedText(*p.input, sender + u" "_s + timeOfPack(pack.get()) + u"\r\n"_s, plain, TRUE);
  appendPackParts(*p.input, pack.get(), plain, false);
  CHARFORMATW notice = plain;
  notice.dwMask |= CFM_COLOR;
  notice.dwEffects &= ~DWORD(CFE_AUTOCOLOR);
  notice.crTextColor = kRichEditNoticeColour;
  RichEditAppendFormattedText(*p.input, u"\r\n"_s, notice, TRUE);
}

// --- Stock popup ----------------------------------------------------------------------------

void CChatDlg::clearStockPopup() {
  Parts& p = *m_parts;
  KillTimer(kStockShowTimer);
  p.stockPending = false;
  if (p.stockTip && p.stockTip->m_hWnd) p.stockTip->Hide();
}

void CChatDlg::onStockHover(DWORD stockId) {
  Parts& p = *m_parts;
  if (!p.view) return;
  CRect rect;
  if (!p.view->GetStockTipRect(&rect)) return;
  // The popup is a top-level window: the link's place on the screen.
  p.view->ClientToScreen(&rect);
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  rect.top = cursor.y + 10;
  rect.bottom = cursor.y + 20;
  const bool showing = p.stockTip && p.stockTip->m_hWnd && p.stockTip->IsWindowVisible() && p.stockId == stockId;
  if (p.stockPending || showing) return;
  if (!p.stockTip) p.stockTip = std::make_unique<CChatStockInfoDlg>(this);
  p.stockTip->SetStock(stockId, rect.left, rect.bottom);
  p.stockId = stockId;
  p.stockRect = rect;
  if (p.stockTip->m_hWnd) {
    p.stockTip->EnsureQuote();
    p.stockTip->Reposition();
  }
  SetTimer(kStockShowTimer, 500);
  p.stockPending = true;
  KillTimer(kStockGraceTimer);
}

void CChatDlg::onStockTimer(UINT_PTR id) {
  Parts& p = *m_parts;
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  switch (id) {
    case kStockShowTimer: {
      KillTimer(kStockShowTimer);
      p.stockPending = false;
      if (!p.stockTip) return;
      CWnd* focus = GetFocus();
      (void)p.stockTip->Open();
      p.stockTip->Reposition();
      if (p.view) p.view->Invalidate();
      if (focus) focus->SetFocus();
      SetTimer(kStockWatchTimer, 100);
      return;
    }
    case kStockWatchTimer: {
      if (!p.stockTip || !p.stockTip->m_hWnd) {
        KillTimer(kStockWatchTimer);
        return;
      }
      CRect popup;
      p.stockTip->GetWindowRect(&popup);
      const CRect bridge(popup.left, popup.top - 5 - p.stockRect.Height(), popup.left + p.stockRect.Width(),
                         popup.top - 5);
      if (bridge.PtInRect(cursor)) return;
      KillTimer(kStockShowTimer);
      p.stockPending = false;
      SetTimer(kStockGraceTimer, 1000);
      KillTimer(kStockWatchTimer);
      return;
    }
    case kStockGraceTimer: {
      KillTimer(kStockGraceTimer);
      if (!p.stockTip || !p.stockTip->m_hWnd) return;
      CRect popup;
      p.stockTip->GetWindowRect(&popup);
      if (popup.PtInRect(cursor))
        SetTimer(kStockWatchTimer, 100);
      else
        p.stockTip->Hide();
      return;
    }
    default:
      return;
  }
}

void CChatDlg::installDropTarget() {
  Parts& p = *m_parts;
  QWidget* w = widget();
  if (!w || p.dropFilter) return;
  p.dropFilter = std::make_unique<DropFilter>(this);
  w->setAcceptDrops(true);
  w->installEventFilter(p.dropFilter.get());
  p.keyWatch = std::make_unique<KeyModifierWatch>(w, p.keyModifiers);
  QCoreApplication::instance()->installEventFilter(p.keyWatch.get());
}
