// The main tab strip: waiting messages from the message chain, the blink tick and painting.
#include "window/main_tab_ctrl.h"

#include <algorithm>
#include <utility>

#include "interfaces/contact_info.h"
#include "interfaces/discuss.h"
#include "interfaces/msg_chain.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/display_files.h"
#include "kernel/web/group_util.h"
#include "list/head_files.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "port/bstr.h"
#include "port/ui/gdi.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "storage/file_view.h"
#include "window/buffer_dc.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int kBlinkPicture = 20;
constexpr COLORREF kDefaultBackground = RGB(236, 239, 244);
}  // namespace

namespace homedeck {

// Forwards the message chain's events to the tab strip until the strip lets go of it.
class MainTabSink final : public ComObject<MainTabSink, SingleThreadCount, IIMMsgChainSink> {
 public:
  // The owner is a plain pointer, not a counted reference. The sink can outlive the strip while
  // someone still holds a reference to it, so the strip must call Detach before it goes; later
  // events then do nothing.
  explicit MainTabSink(CMainTabCtrl* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnMsgAdded(BSTR mainType, BSTR, BSTR key, DWORD, DWORD) override {
    return m_owner ? m_owner->OnItemQueued(ToQString(mainType), ToQString(key)) : 0;
  }
  HRESULT OnMsgRemoved(BSTR mainType, BSTR, BSTR key, DWORD, DWORD) override {
    return m_owner ? m_owner->OnItemsRemoved(ToQString(mainType), ToQString(key)) : 0;
  }

 private:
  CMainTabCtrl* m_owner;
  ~MainTabSink() = default;
};

namespace {

class CoreTabSources final : public MainTabSources {
 public:
  explicit CoreTabSources(ServiceSource services) : m_services(std::move(services)) {}

  DWORD RelationType(DWORD uin) override { return ContactUtil::GetRelationType(m_services, uin); }
  // A common receive type of 7 or 9 holds back every group at once; with any other value the
  // group's own type must be 0.
  bool GroupCounts(DWORD group) override {
    const BYTE common = GroupUtil::GetCommonPriorRecvMsgType(m_services);
    return common != 7 && common != 9 && GroupUtil::GetGroupRecvMsgType(m_services, group) == 0;
  }
  // The type stays 0 when the manager or the discussion cannot be had, so an unknown discussion
  // counts.
  bool DiscussionCounts(DWORD number) override {
    const auto manager = FindService<IDiscussMgr>(m_services);
    ComPtr<IDiscuss> discussion;
    DWORD type = 0;
    if (manager && SUCCEEDED(manager->GetDiscuss(number, discussion.Put())) && discussion)
      (void)discussion->GetMsgRecvType(&type);
    return type == 0;
  }
  // The homedeck:: prefix is needed because this member hides the free function of the same name.
  // A contact without a known head index gets index 0.
  QString ContactHeadFile(DWORD uin) override {
    return homedeck::ContactHeadFile(m_services, uin, homedeck::ContactHeadIndex(m_services, uin).value_or(0));
  }
  QString GroupHeadFile(DWORD group) override { return homedeck::GroupHeadFile(m_services, group); }

 private:
  ServiceSource m_services;
};

}  // namespace

std::unique_ptr<MainTabSources> NewCoreTabSources(ServiceSource services) {
  return std::make_unique<CoreTabSources>(std::move(services));
}

}  // namespace homedeck

CMainTabCtrl::CMainTabCtrl(std::unique_ptr<homedeck::MainTabSources> sources)
    : m_sources(std::move(sources)), m_sink(homedeck::MainTabSink::Make(this)) {
  m_imageSize.cy = 14;
}

// Unregistering comes first so that no new events are asked for; Detach then covers references
// still held elsewhere, which would otherwise call into a destroyed strip.
CMainTabCtrl::~CMainTabCtrl() {
  if (m_registered) (void)CsCmd::UnregisterExtension(uuidof<IIMMsgChainSink>(), m_sink.get());
  m_sink->Detach();
}

// Adds an entry once, in order of first arrival: with groups 5 and 7 waiting, another message from
// 5 leaves 7 last. Receive types are not looked at here but at each blink tick, so a held-back
// group is listed too.
HRESULT CMainTabCtrl::OnItemQueued(const QString& mainType, const QString& key) {
  if (mainType == u"buddy"_s) {
    const DWORD uin = key.toUInt();
    if (std::find(m_contacts.begin(), m_contacts.end(), uin) == m_contacts.end() && m_sources->RelationType(uin) == 1)
      m_contacts.push_back(uin);
  } else if (!key.isEmpty() && (mainType == u"group"_s || mainType == u"discuss"_s)) {
    const WaitingChat chat{mainType == u"group"_s ? kGroup : kDiscussion, key.toUInt()};
    if (std::find(m_chats.begin(), m_chats.end(), chat) == m_chats.end()) m_chats.push_back(chat);
  }
  return 0;
}

// Queueing keeps the lists free of duplicates, so erasing the first match is enough. The blink
// states are left alone and follow at the next tick.
HRESULT CMainTabCtrl::OnItemsRemoved(const QString& mainType, const QString& key) {
  if (key.isEmpty()) return 0;
  if (mainType == u"buddy"_s) {
    const auto found = std::find(m_contacts.begin(), m_contacts.end(), key.toUInt());
    if (found != m_contacts.end()) m_contacts.erase(found);
  } else if (mainType == u"group"_s || mainType == u"discuss"_s) {
    const WaitingChat chat{mainType == u"group"_s ? kGroup : kDiscussion, key.toUInt()};
    const auto found = std::find(m_chats.begin(), m_chats.end(), chat);
    if (found != m_chats.end()) m_chats.erase(found);
  }
  return 0;
}

// Searches from the newest entry back and asks the sources each time, so a changed receive type
// takes effect at the next tick. The result points into m_chats and is valid only until that
// vector changes.
const CMainTabCtrl::WaitingChat* CMainTabCtrl::CountingChat() const {
  for (auto it = m_chats.rbegin(); it != m_chats.rend(); ++it) {
    const bool counts =
        it->kind == kGroup ? m_sources->GroupCounts(it->number) : m_sources->DiscussionCounts(it->number);
    if (counts) return &*it;
  }
  return nullptr;
}

// Moves both blink states on: 0 shows the icon, 1 nothing, 2 the picture. A waiting tab goes 0, 1,
// 2, 1, 2, one step per tick, so a full round takes one second at 500 ms. Selecting the tab or
// having nothing left that counts puts it back to 0.
void CMainTabCtrl::OnBlinkTick() {
  const WaitingChat* chat = GetSelectedItem() != 0 ? CountingChat() : nullptr;
  if (chat) {
    m_discussion = chat->kind == kDiscussion ? 1 : 0;
    m_groupsBlink = m_groupsBlink == 1 ? 2 : 1;
  } else {
    m_groupsBlink = 0;
  }
  if (GetSelectedItem() != 1 && !m_contacts.empty()) {
    if (m_contactsBlink == 1) {
      m_contactsBlink = 2;
      // The contact is fixed when the picture phase starts, so repaints before the next tick ask
      // for the same contact's head even if m_contacts changes or empties.
      m_shownContact = m_contacts.back();
    } else {
      m_contactsBlink = 1;
    }
  } else {
    m_contactsBlink = 0;
  }
  Invalidate(TRUE);
}

bool CMainTabCtrl::DrawBlinkPicture(CDC* dc, int index, int x) {
  const int state = index == 0 ? m_groupsBlink : index == 1 ? m_contactsBlink : 0;
  if (state == 0) return false;
  // State 1 skips this block and returns true with nothing drawn; that is the empty phase, since
  // the caller draws the icon only on false.
  if (state == 2) {
    const int px = x + (m_buttonWidth - kBlinkPicture) / 2;
    const int py = (m_itemHeight - kBlinkPicture) / 2;
    if (index == 1) {
      DrawPicture(m_sources->ContactHeadFile(m_shownContact), dc, px, py, kBlinkPicture, kBlinkPicture);
    } else if (m_discussion) {
      DrawTransparentBmp(lookkit::SkinPath(u"Main\\discuss.bmp"_s), dc, px, py, kBlinkPicture, kBlinkPicture);
    } else {
      // The group is looked up again because m_chats can have changed since the tick. Discussions
      // are passed over, as the tick chose a group; when no group counts any more, the spot stays
      // empty.
      for (auto it = m_chats.rbegin(); it != m_chats.rend(); ++it) {
        if (it->kind != kGroup || !m_sources->GroupCounts(it->number)) continue;
        const QString head = m_sources->GroupHeadFile(it->number);
        if (head == m_sources->GroupHeadFile(0))
          DrawTransparentBmp(head, dc, px, py, kBlinkPicture, kBlinkPicture);
        else
          DrawPicture(head, dc, px, py, kBlinkPicture, kBlinkPicture);
        break;
      }
    }
  }
  return true;
}

void CMainTabCtrl::DrawControl(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  CFont* previous = dc->SelectObject(m_font);
  dc->SetBkMode(TRANSPARENT);
  DrawBackground(dc, client, kDefaultBackground);
  if (m_tabType == 1) {
    int x = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
      const __TAB_X_ITEM& item = m_items[std::size_t(i)];
      const CRect rect(item.rect);
      // An item's images lie four apart by state: image 1 is drawn as 1 normally, as 5 when hot
      // and as 9 when selected. Selected wins over hot.
      int offset = 0;
      if (i == m_selected)
        offset = 8;
      else if (i == m_hot)
        offset = 4;
      if (const CBitmap* bitmap = BitmapFor(i)) {
        // The background repeats every m_buttonWidth and the last piece is cut: an item from 0 to
        // 100 with a width of 40 gets 40, 40 and 20. A width of 0 would never end the loop, hence
        // the test.
        for (LONG px = x; px < rect.right && m_buttonWidth > 0; px += m_buttonWidth) {
          const LONG w = std::min<LONG>(m_buttonWidth, rect.right - px);
          dc->DrawBitmapKeyed(CRect(px, 0, px + w, rect.Height()), *bitmap, CRect(0, 0, w, rect.Height()), kKeyColour);
        }
      }
      if (item.nImage < 0) {
        dc->DrawText(item.strText, rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
      } else if (!DrawBlinkPicture(dc, i, x) && !m_imageList.IsNull()) {
        m_imageList.Draw(dc, item.nImage + offset,
                         CPoint(x + (m_buttonWidth - m_imageSize.cx) / 2, (m_itemHeight - m_imageSize.cy) / 2));
      }
      x += rect.Width();
    }
  }
  dc->SelectObject(previous);
}

LRESULT CMainTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CTabCtrlX::WindowProc(message, wParam, lParam);
      // A result of -1 means the window was not created, so neither the sink nor the timer starts.
      // m_registered also tells the destructor whether there is anything to unregister.
      if (result != -1) {
        if (!m_registered) m_registered = CsCmd::RegisterExtension(uuidof<IIMMsgChainSink>(), nullptr, m_sink.get());
        SetTimer(kBlinkTimer, kBlinkPeriodMs);
      }
      return result;
    }
    case WM_TIMER:
      if (wParam == kBlinkTimer) OnBlinkTick();
      break;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
        CBufferDC buffer(dc, nullptr, TRUE);
        DrawControl(&buffer);
      }
      return 0;
    default:
      break;
  }
  return CTabCtrlX::WindowProc(message, wParam, lParam);
}
