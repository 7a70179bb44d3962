// The chat session router and its sessions, as every module that opens chat windows calls
// them (their owner's slot order). Their owner is not built yet: this is the one declaration.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;

// Chat session kinds of the router.
inline constexpr LONG kChatSessionBuddy = 0;
inline constexpr LONG kChatSessionGroup = 1;
inline constexpr LONG kChatSessionTemp = 2;
inline constexpr LONG kChatSessionDiscussion = 3;

// Session commands (DoAction); any other value does nothing and succeeds.
inline constexpr int kChatActionQueueReceived = 100;  // a received item to show in turn
inline constexpr int kChatActionNotice = 101;         // a tip for the window's notice strip
inline constexpr int kChatActionShowPack = 102;       // "iMsgPack": a pack to show in the message view
inline constexpr int kChatActionNothing = 103;        // does nothing
inline constexpr int kChatActionShowSent = 104;       // "iMsgPack": a pack shown as the own user's
inline constexpr int kChatActionFontDialog = 105;     // opens the input box's font dialog
inline constexpr int kChatActionJoinLesson = 106;     // joins the group's lesson (asking first when
                                                      // the user is in another group's lesson)

// Events a chat window reports to its session (OnWindowEvent) and the keys of their data.
inline constexpr int kChatEventHeaderMouse = 1000;  // "cMouseEvent" (byte)
inline constexpr int kChatEventToolButton = 1001;   // "dwControlID", "bDropDownMenu" (bool)
inline constexpr int kChatEventControl = 1002;      // "dwControlID"
inline constexpr int kChatEventCloseQuery = 1003;   // "strEventId" (dword); answer "bCancelClose"
inline constexpr char16_t kChatMouseEventKey[] = u"cMouseEvent";
inline constexpr char16_t kChatControlIdKey[] = u"dwControlID";
inline constexpr char16_t kChatDropDownKey[] = u"bDropDownMenu";
inline constexpr char16_t kChatEventIdKey[] = u"strEventId";
// Non-zero lets the window close.
inline constexpr char16_t kChatCancelCloseKey[] = u"bCancelClose";

struct ZV_INTERFACE IChatSession : IDispatch {
  static constexpr IID iid = "{2D615762-0746-4B9E-B2F4-452492129F3A}"_guid;
  virtual HRESULT Initialize(DWORD key, int type, IBaseData* context) = 0;  // 7
  virtual HRESULT GetKey(DWORD* key, int* type) = 0;                        // 8
  virtual HRESULT GetFramePosition(IBaseData** position) = 0;               // 9
  virtual HRESULT GetWindowHandle(HWND* window) = 0;                        // 10
  virtual HRESULT Close() = 0;                                              // 11
  virtual HRESULT OnWindowEvent(int event, IBaseData* data) = 0;            // 12
  virtual HRESULT SendInput() = 0;                                          // 13
  virtual HRESULT DoAction(int action, IBaseData* param) = 0;               // 14
  virtual HRESULT OnNotify(IBaseData* data) = 0;                            // 15
  // The chat window object itself (null while there is none).
  virtual HRESULT GetWindow(void** window) = 0;  // 16

 protected:
  ~IChatSession() = default;
};

struct ZV_INTERFACE IChatSessionMgr : IUnknown {
  static constexpr IID iid = "{B295591C-D347-400A-BA29-F4F9F9A91C39}"_guid;
  // Opens or raises the chat window of (key, type); the caller releases the session.
  virtual HRESULT OpenSession(DWORD key, LONG type, IBaseData* context, IChatSession** session) = 0;  // 3
  // The open session of (key, type), or a failure and null.
  virtual HRESULT FindSession(DWORD key, LONG type, IChatSession** session) = 0;  // 4
  // Closes the session's window; 0x80070490 when there is none.
  virtual HRESULT RemoveSession(DWORD key, LONG type) = 0;  // 5
  // The number of open chat sessions; E_INVALIDARG without an output.
  virtual HRESULT GetSessionCount(int* count) = 0;  // 6
  // The rectangle of the newest chat window; E_FAIL when it does not lie on the screen.
  virtual HRESULT GetLastWindowRect(RECT* rect) = 0;  // 7
  // The stock codes (runs of exactly six digits) in the text.
  virtual HRESULT ParseStockCodes(BSTR text, IBaseArray** codes) = 0;  // 8

 protected:
  ~IChatSessionMgr() = default;
};

// Events of the chat sessions, fired to the sinks registered under this identifier.
inline constexpr int kChatSessionEvtSent = 3;       // a message of the key was sent (data null)
inline constexpr int kChatSessionEvtClosing = 6;    // the key's window is closing
inline constexpr int kChatSessionEvtClosed = 7;     // the key's window is closed
inline constexpr int kChatSessionEvtBlackList = 8;  // the key's temporary black list changed

struct ZV_INTERFACE IChatSessionEvt : IUnknown {
  static constexpr IID iid = "{AF8175B4-60A3-48A9-8866-BE6BF750E096}"_guid;
  virtual HRESULT OnChatSessionEvt(DWORD key, int event, IBaseData* data) = 0;  // 3
  // A sink sets *allow to 0 to keep the key's window open; reserved is 0.
  virtual HRESULT QueryCloseSession(DWORD key, int reserved, BOOL* allow) = 0;  // 4

 protected:
  ~IChatSessionEvt() = default;
};
