// The group lecture window as the group session sees it: the window of session kind 1. The
// session's common part makes it through MakeGroupWindow and drives it only through these
// operations, so tests put a recording window in its place.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CChatRichEdit;
class CGroupToolBar;
struct CHARFORMATW;
struct IBaseData;
struct IIMMsgPack;

namespace talkpane {

// Side pages of the group window.
inline constexpr UINT kGroupMemberPage = 30586;
inline constexpr UINT kLectureMemberPage = 30589;

class ZV_TEST_API IGroupWindow {
 public:
  virtual ~IGroupWindow() = default;

  // The window learns its session kind and key.
  virtual void Init(LONG kind, DWORD key) = 0;
  // The window's information tip at (x, y).
  virtual void ShowInfoTip(int x, int y, const QString& text) = 0;
  // A lecture-room event of the group (code 126 shows "@CallbackResult_strFailPrompt").
  virtual void OnRoomEvent(LONG code, DWORD id, IBaseData* data) = 0;
  // Appends text to the message view with its stock codes as links.
  virtual void AppendTextWithStockCodes(const QString& text, const CHARFORMATW& format) = 0;
  virtual void SetTitleAndNotice(const QString& title, const QString& notice) = 0;
  // Shows a pack as a message of the own user.
  virtual void ShowMessage(IIMMsgPack* pack, const QString& senderName) = 0;
  // Closes after the close query lets it.
  virtual void RequestClose() = 0;
  // Enters the group's lecture room (asking first when the user is in another one).
  virtual void JoinLesson() = 0;
  virtual void ShowSidePage(UINT pageId) = 0;
  // Group event 25, before the session passes it on.
  virtual void HandleGroupEvent(LONG event, IBaseData* data) = 0;
  // Hands a group or discussion event to the member list of the right panel.
  virtual void PassToMemberList(DWORD number, LONG event) = 0;
  // The group toolbar the session made in the window (not owned).
  virtual void SetToolBar(CGroupToolBar* toolBar) = 0;
  virtual void RedrawRightPanel() = 0;

  virtual CChatRichEdit* MessageView() = 0;
  virtual CChatRichEdit* InputBox() = 0;
  // The send button's rectangle in screen coordinates.
  virtual RECT SendButtonRect() = 0;
  virtual HWND Hwnd() = 0;
};

// Makes and creates the group window (modeless, the desktop as parent); null when it cannot.
ZV_TEST_API std::unique_ptr<IGroupWindow> MakeGroupWindow(const ServiceSource& services);
// Tests make their own window in place of the real one; an empty maker puts the real one back.
using GroupWindowMaker = std::function<std::unique_ptr<IGroupWindow>()>;
ZV_TEST_API void SetGroupWindowMaker(GroupWindowMaker maker);

}  // namespace talkpane
