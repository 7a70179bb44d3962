// The head picture control: frame, head (grey while offline), Kernel's events for its
// contact and, in owner mode, the hover of the user's own card.
#include "homedeck/header_static.h"

#include <utility>

#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "interfaces/homedeck.h"
#include "interfaces/platform_core.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/display_files.h"
#include "list/head_files.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "manager/homedeck_service.h"
#include "port/ui/after_base.h"
#include "port/ui/gdi.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "storage/file_view.h"
#include "widgetry/paint_messages.h"

using namespace Qt::StringLiterals;

namespace homedeck {

// Forwards Kernel's contact events to its control until the control lets go of it.
class HeadSink final : public ComObject<HeadSink, SingleThreadCount, IContactIMInfoEvt, IContactIMStatusEvt> {
 public:
  // The owner is a plain pointer and does not keep the control alive; the control's destructor
  // clears it through Detach.
  explicit HeadSink(CHeaderStatic* owner) : m_owner(owner) {}
  // From here on an event finds no owner and is answered with 0, even if another holder still
  // keeps a reference to the sink.
  void Detach() { m_owner = nullptr; }

  HRESULT OnContactIMInfoEvt(LONG event, DWORD uin) override {
    return m_owner ? m_owner->OnContactIMInfoEvt(event, uin) : 0;
  }
  HRESULT OnContactIMInfoListEvt(LONG, IBaseArray*) override { return 0; }
  HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record) override {
    return m_owner ? m_owner->OnContactIMStatusEvt(event, uin, record) : 0;
  }

 private:
  CHeaderStatic* m_owner;
  ~HeadSink() = default;
};

}  // namespace homedeck

namespace {

// The rectangle without its four corner pixels (rounded corners of 2 x 2).
CRgn RoundedRegion(const CRect& rect) {
  // Right and bottom are exclusive, so the last pixels lie at right - 1 and bottom - 1. For (0, 0,
  // 40, 40) the pixels (0, 0), (39, 0), (0, 39) and (39, 39) are taken out.
  QRegion region(rect.left, rect.top, rect.Width(), rect.Height());
  for (const auto& [x, y] : {std::pair{rect.left, rect.top}, std::pair{rect.right - 1, rect.top},
                             std::pair{rect.left, rect.bottom - 1}, std::pair{rect.right - 1, rect.bottom - 1}})
    region -= QRegion(x, y, 1, 1);
  return CRgn(region);
}

// Recognises the group picture by comparing its path with the one for index 0; Paint draws that
// picture with DrawTransparentBmp.
bool IsDefaultGroupHead(const ServiceSource& services, const QString& path) {
  return path == homedeck::GroupHeadFile(services, 0);
}

}  // namespace

CHeaderStatic::CHeaderStatic() : CHeaderStatic(homedeck::PlatformService) {}

// Each event interface gets a sink of its own. The destructor has to unregister these same two
// pointers.
CHeaderStatic::CHeaderStatic(ServiceSource services)
    : m_services(std::move(services)),
      m_statusSink(homedeck::HeadSink::Make(this)),
      m_infoSink(homedeck::HeadSink::Make(this)) {
  (void)CsCmd::RegisterExtension(uuidof<IContactIMInfoEvt>(), nullptr,
                                 static_cast<IContactIMInfoEvt*>(m_infoSink.get()));
  (void)CsCmd::RegisterExtension(uuidof<IContactIMStatusEvt>(), nullptr,
                                 static_cast<IContactIMStatusEvt*>(m_statusSink.get()));
}

CHeaderStatic::~CHeaderStatic() {
  (void)CsCmd::UnregisterExtension(uuidof<IContactIMInfoEvt>(), static_cast<IContactIMInfoEvt*>(m_infoSink.get()));
  (void)CsCmd::UnregisterExtension(uuidof<IContactIMStatusEvt>(),
                                   static_cast<IContactIMStatusEvt*>(m_statusSink.get()));
  // Comes after unregistering: a sink that outlives the control through another reference must not
  // call back into it.
  m_infoSink->Detach();
  m_statusSink->Detach();
}

BOOL CHeaderStatic::Create(const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, u"Static"_s, {}, WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// Paints before it returns. Without a window it does nothing, so the setters that use it may run
// before Create.
void CHeaderStatic::RedrawNow() {
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CHeaderStatic::UpdateHead(const QString& path) {
  // 255 stays in place when the lookup writes no status; Paint then draws nothing outside the
  // group and expert modes.
  WORD status = 255;
  ContactUtil::GetContactStatus(m_services, m_uin, status);
  m_status = status;
  m_head = path;
  RedrawNow();
}

void CHeaderStatic::UpdateStatus(WORD status) {
  m_status = status;
  RedrawNow();
}

void CHeaderStatic::SetheadFrame(const QString& normal, const QString& hover, const QString& pressed) {
  m_frameNormal = normal;
  m_frameHover = hover;
  m_framePressed = pressed;
}

HRESULT CHeaderStatic::OnContactIMStatusEvt(LONG, DWORD uin, IBaseData* record) {
  // Compares with the signed-in user's number, not with m_uin: this event path follows the user's
  // own status.
  if (uin != ContactUtil::GetSelfUin(m_services) || !record) return 0;
  WORD status = 0;
  // A record without a readable status leaves the shown one as it was.
  if (SUCCEEDED(record->GetWord(u"@wStatus", &status))) {
    m_status = status;
    RedrawNow();
  }
  return 0;
}

HRESULT CHeaderStatic::OnContactIMInfoEvt(LONG event, DWORD uin) {
  if (uin != m_uin || (event != ContactIMInfoEvent::Info && event != ContactIMInfoEvent::CustomHead &&
                       event != ContactIMInfoEvent::LongNickName))
    return 0;
  const std::optional<WORD> headIndex = homedeck::ContactHeadIndex(m_services, uin);
  // Without a head index the old picture stays and the caller gets a failure.
  if (!headIndex) return E_FAIL;
  UpdateHead(homedeck::ContactHeadFile(m_services, uin, *headIndex));
  return 0;
}

// Composes the picture off-screen and puts it on the target in one step. Group mode comes first,
// then expert mode, and otherwise the contact's status decides how the head is drawn.
void CHeaderStatic::Paint(CDC* target) {
  if (!IsWindowVisible()) return;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width();
  const int h = client.Height();
  // Parts no picture covers stay see-through, showing the window underneath.
  QImage buffer(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
  buffer.fill(Qt::transparent);
  {
    CDC dc(&buffer);
    // Hover wins over pressed, so a button held down while the pointer is known to be inside still
    // shows the hover frame.
    const QString& frame = m_hovered ? m_frameHover : m_pressed ? m_framePressed : m_frameNormal;
    // Leaves before anything reaches the target, so an unknown status adds nothing to what is
    // already there.
    if (m_groupMode != 1 && m_expertMode != 1 && m_status == 255) return;
    if (!frame.isEmpty()) DrawPicture(frame, &dc, 0, 0, w, h);
    if (m_groupMode == 1) {
      CRgn clip = RoundedRegion(client);
      dc.SelectClipRgn(&clip);
      if (IsDefaultGroupHead(m_services, m_head))
        DrawTransparentBmp(m_head, &dc, 0, 0, w, h);
      else
        DrawPicture(m_head, &dc, 0, 0, w, h);
      dc.SelectClipRgn(nullptr);
    } else if (m_expertMode == 1) {
      DrawResPictrue(m_head, &dc, 0, 0, w, h);
    } else {
      WORD now = 255;
      // The status is asked for again; m_status only decided above whether to paint at all.
      ContactUtil::GetContactStatus(m_services, m_uin, now);
      if (now == 0 && m_needStatus) {
        DrawGlowPictureEx(m_head, &dc, 0, 0, w, h);
      } else if (now != 255) {
        if (!frame.isEmpty()) {
          CRgn clip = RoundedRegion(CRect(4, 4, w - 3, h - 3));
          dc.SelectClipRgn(&clip);
          // The head sits 4 pixels inside the frame: a control of 48 by 48 gets a head of 40 by
          // 40. Without a frame it fills the whole control.
          DrawResPictrue(m_head, &dc, 4, 4, w - 8, h - 8);
        } else {
          CRgn clip = RoundedRegion(client);
          dc.SelectClipRgn(&clip);
          DrawZoomPicture(m_head, &dc, 0, 0, w, h);
        }
        dc.SelectClipRgn(nullptr);
      }
    }
  }
  target->DrawImage(CRect(0, 0, buffer.width(), buffer.height()), buffer);
}

// Does nothing when the manager service is not found.
void CHeaderStatic::HoverOwnCard(LONG entering, LONG hideNow) {
  if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->HoverOwnCard(entering, hideNow);
}

LRESULT CHeaderStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto answer = widgetry::AnswerPaintMessages(message, wParam, [this](CDC* dc) { Paint(dc); }))
    return *answer;
  switch (message) {
    case WM_MOUSEMOVE: {
      if (m_ownerMode) {
        // Requested again on each move, because a leave request is used up once WM_MOUSELEAVE has
        // been sent.
        TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&request);
        CRect client;
        GetClientRect(&client);
        // m_hovered makes entering count once: further moves inside neither repaint nor report
        // again.
        if (client.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) && !m_hovered) {
          m_hovered = 1;
          Invalidate();
          HoverOwnCard(1, 0);
        }
      }
      if (m_needHand) SetCursor(LoadCursor(nullptr, IDC_HAND));
      break;
    }
    case WM_MOUSELEAVE:
      HoverOwnCard(0, 0);
      m_hovered = 0;
      Invalidate();
      return 0;
    case WM_LBUTTONDOWN: {
      // The second argument asks for the card to go at once, whereas leaving the head passes 0 for
      // it.
      if (m_ownerMode) HoverOwnCard(0, 1);
      // Set before the base class runs, so a repaint during its work already sees the pressed
      // state.
      m_pressed = 1;
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] { Invalidate(); });
    }
    case WM_LBUTTONUP:
      m_pressed = 0;
      Invalidate();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
