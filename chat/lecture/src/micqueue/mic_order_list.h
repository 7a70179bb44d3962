// The microphone queue page of a group's side bar: the users waiting for the microphone in
// queue order, the first (the speaker) with the active microphone. It fills itself from the
// lecture room's microphone-order event of its group and never re-sorts.
#pragma once

#include <vector>

#include <QPointer>

#include "module/talkpane_service.h"
#include "port/com.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class QScrollBar;
struct IBaseData;

namespace lecture {
template <typename Owner>
class RoomEventSink;
}

struct MicOrderItem {
  DWORD uin = 0;
  CRect row;
};

class ZV_TEST_API CMicOrderList : public CWnd {
 public:
  static constexpr UINT kWindowId = 34308;

  explicit CMicOrderList(ServiceSource services = talkpane::PlatformService);
  ~CMicOrderList() override;

  // The child window without text, filling `rect` of the side bar.
  BOOL CreateList(CWnd* parent, const RECT& rect);
  void SetGroup(DWORD group) { m_group = group; }
  DWORD Group() const { return m_group; }

  // Room events of every group: 1 for another group or after the window is gone.
  HRESULT OnRoomEvt(DWORD event, DWORD group, IBaseData* data);
  // Replaces the rows with the Uins of "arrayMicOrderUserList".
  void LoadMicOrder(IBaseData* data);

  const std::vector<MicOrderItem>& Items() const { return m_items; }
  int HotIndex() const { return m_hot; }
  int SelectedIndex() const { return m_selected; }
  // The row under a client point, -1 for none.
  int HitTest(POINT client);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void LayOut();
  void Paint(CDC* dc);
  void PaintRow(CDC* dc, int index);
  void ScrollBy(int delta);
  void OnVScroll(UINT code, int position);
  void OpenChat(int index);
  int ClientHeight() const;
  int ClientWidth() const;

  DWORD m_group = 0;
  std::vector<MicOrderItem> m_items;
  int m_hot = -1;
  int m_selected = -1;
  int m_contentHeight = 0;
  int m_scrollOffset = 0;
  CFont m_font;
  ComPtr<lecture::RoomEventSink<CMicOrderList>> m_sink;
  QPointer<QScrollBar> m_bar;
  ServiceSource m_services;  // where the group manager and the chat sessions are found
};
