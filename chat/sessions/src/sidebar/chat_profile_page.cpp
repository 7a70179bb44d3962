/*
 * Builds a page with the contact's picture at the top, the own one at the bottom and a
 * shared-stock window without any size. The page's window has to exist before Fill, which makes
 * the children in it, and SetUin has to come first because Fill reads the Uin. Each WM_SIZE places
 * the children again, and whatever Fill could not make stays null and is skipped.
 */
#include "sidebar/chat_profile_page.h"

#include <utility>

#include "homedeck/header_static.h"
#include "interfaces/contact_info.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/display_files.h"
#include "shared/base_data.h"
#include "sidebar/same_stock_wnd.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

constexpr int kHeadSize = 140;
constexpr UINT kHeadId = 0xFFFF;

// The head picture file of the Uin: its "wHeadIndex" (0 without a record) as a plain path.
QString HeadPicture(const ServiceSource& services, IContactInfoCore* info, DWORD uin) {
  ComPtr<IBaseData> record;
  WORD index = 0;
  if (SUCCEEDED(info->GetContactInfo(uin, 1, record.Put())) && record) (void)record->GetWord(u"wHeadIndex", &index);
  return StorageBase::File::ConvertToPureFile(ContactUtil::GetHeadFile2(services, uin, index));
}

std::unique_ptr<CHeaderStatic> MakeHead(CWnd* parent, const QString& name, const RECT& rect, DWORD uin) {
  auto head = std::make_unique<CHeaderStatic>();
  // A head without a window is dropped, so the page's pointers are either null or stand for a
  // window that was created.
  if (!head->Create(rect, parent, kHeadId)) return nullptr;
  head->SetWindowText(name);
  head->SetUin(uin);
  head->SetNeedStatus(0);
  return head;
}

}  // namespace

CChatProfilePage::CChatProfilePage(ServiceSource services) : m_services(std::move(services)) {}

CChatProfilePage::~CChatProfilePage() {
  // Released by hand so that the children go while all members still exist; left to the compiler,
  // m_services, declared last, would go before them.
  m_stocks.reset();
  m_contactHead.reset();
  m_ownHead.reset();
}

void CChatProfilePage::PrepareBackground() { m_background.CreateSolidBrush(RGB(236, 247, 251)); }

void CChatProfilePage::Fill() {
  m_contactHead = MakeHead(this, u"FriendProfile"_s, RECT{2, 2, 142, 142}, m_uin);
  ComPtr<IContactInfoCore> info = FindService<IContactInfoCore>(m_services);
  if (!info) return;
  if (m_contactHead) m_contactHead->UpdateHead(HeadPicture(m_services, info.get(), m_uin));
  CRect client;
  GetClientRect(&client);
  const DWORD self = ContactUtil::GetSelfUin(m_services);
  // Counted from the bottom edge: with a client height of 500 the picture reaches from 358 to 498.
  m_ownHead = MakeHead(this, u"SelfProfile"_s, RECT{2, client.bottom - 142, 142, client.bottom - 2}, self);
  if (m_ownHead) m_ownHead->UpdateHead(HeadPicture(m_services, info.get(), self));
  auto stocks = std::make_unique<CSameStockWnd>(m_services);
  // Only a window that was created is set up, loaded and kept; otherwise the local pointer deletes
  // the object.
  if (stocks->CreateEx(0, QString(), u"ChatStockWnd"_s, WS_CHILD | WS_VISIBLE, RECT{}, this, kSameStockWndId)) {
    stocks->Setup();
    stocks->Load(m_uin);
    m_stocks = std::move(stocks);
  }
}

void CChatProfilePage::Layout(int height) {
  // MoveWindow takes a width and a height where the rectangles in Fill give edges: 2 plus 140 is
  // the 142 there.
  if (m_contactHead) m_contactHead->MoveWindow(2, 2, kHeadSize, kHeadSize);
  if (m_ownHead) m_ownHead->MoveWindow(2, height - 142, kHeadSize, kHeadSize);
  // The shared-stock window keeps its data and events but gets no room on this page.
  if (m_stocks) m_stocks->MoveWindow(0, 0, 0, 0);
}

LRESULT CChatProfilePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout(HIWORD(lParam));
      break;
    case WM_PAINT:
      // The CDC comes in wParam; without one, or before PrepareBackground has made the brush,
      // nothing is painted.
      if (auto* dc = reinterpret_cast<CDC*>(wParam); dc && !m_background.IsNull()) {
        CRect client;
        GetClientRect(&client);
        dc->FillRect(client, &m_background);
      }
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
