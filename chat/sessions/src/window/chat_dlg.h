// The chat window of buddy, temporary and discussion sessions: header, message view, input
// box with its quickbar, session toolbar, notice strip and side panel. Its session drives it
// through the operations below; the window reports user events back to the session.
#pragma once

#include <memory>

#include <QString>

#include "lookkit/layout.h"
#include "module/talkpane_service.h"
#include "port/visibility.h"
#include "window/talk_dlg.h"

class CChatRichEdit;
class CChatSideBar;
class CEdit;
class CInputQuickBar;
struct CHARFORMATW;
struct IBaseData;
struct IIMMsgPack;

namespace talkpane {
template <class>
class WindowSinks;
inline constexpr UINT kChatDlgTemplate = 532;

// Controls of the chat window.
inline constexpr UINT kChatViewId = 533;
inline constexpr UINT kChatInputId = 538;
inline constexpr UINT kChatSendId = 540;
inline constexpr UINT kChatCloseId = 541;
inline constexpr UINT kChatSideToggleId = 552;
inline constexpr UINT kChatSendModeId = 556;
inline constexpr UINT kChatTopicEditId = 632;
inline constexpr UINT kChatHistoryId = 634;
inline constexpr UINT kChatTopicLabelId = 649;
inline constexpr UINT kChatSideBarId = 5019;

// Messages the chat window handles.
inline constexpr UINT kMsgViewLinkEvent = 1025;  // wParam event code, lParam id
inline constexpr UINT kLinkEventStockHover = 1028;
inline constexpr UINT kMsgFacePicked = 1135;        // wParam face number, lParam the custom face's path
inline constexpr UINT kMsgFileDropped = 1330;       // lParam the path (const QString*)
inline constexpr UINT kMsgInputMenu = 2024;         // wParam 1 with an object
inline constexpr UINT kMsgViewMenu = 2025;          // wParam 1 with the object in lParam
inline constexpr UINT kMsgPutStoredMessage = 2029;  // wParam the stored message's id

// Minimum track sizes.
inline constexpr int kChatMinHeight = 540;
inline constexpr int kChatMinWidthDiscussion = 584;
inline constexpr int kChatMinWidthBuddy = 640;
inline constexpr int kChatMinWidthWithRecords = 786;

// Where the 424 x 300 face picker opens for the cursor: centred above it, kept on the screen.
ZV_TEST_API POINT FacePickerOrigin(POINT cursor, SIZE screen);
// The capture button's tip for the "Camera" hot key (modifiers: shift 1, control 2, alt 4).
ZV_TEST_API QString CaptureTip(BOOL off, DWORD modifiers, DWORD key);
// Whether a click at x (button coordinates) hits the history button's drop-down arrow.
ZV_TEST_API bool IsHistoryArrow(int x);
}  // namespace talkpane

class ZV_TEST_API CChatDlg : public CTalkDlg, public CDockPanel {
 public:
  explicit CChatDlg(CWnd* parent = nullptr, ServiceSource services = talkpane::PlatformService);
  ~CChatDlg() override;

  // Stores the session kind and key and builds the window's content; once, after creation.
  void Init(LONG kind, DWORD key);
  LONG GetKind() const;
  DWORD GetKey() const;

  // The caption and the header texts (for discussions the topic).
  void SetTitle(const QString& name, const QString& secondText);
  // Shows the tip (a data object with "nIconIndex", "bsText", "nLifetime") in the notice strip
  // and answers its id; `show` false hides the strip.
  int ShowNoticeStrip(IBaseData* notice, BOOL show);
  void ShowInfoTip(POINT point, const QString& text, int arrowDirection);
  // Shows a pack as a message of the own user.
  void AppendSentMessage(IIMMsgPack* pack, const QString& senderName);
  // Appends text to the message view with its stock codes as links.
  void AppendTextWithStockCodes(const QString& text, const CHARFORMATW& format);

  void CreateSideBar();
  void ShowSidePanel();
  void HideSidePanel();
  // The side toggle's hide images while the panel shows, else its show images.
  void SetSideToggleImages(bool shown);
  void OpenSidePage(UINT pageId);
  void CloseSidePage(UINT pageId);
  // Asks the session's close query, then removes the session.
  void RequestClose() override;
  // The font dialog of the input box.
  void OpenFontDialog();
  // Sends the input box through the session, or tells an offline user it cannot.
  void Send();

  CChatRichEdit* MessageView();
  CChatRichEdit* InputBox();
  CInputQuickBar* QuickBar();
  CChatSideBar* SideBar();
  // The discussion topic: its rectangle in the header and its in-place editor.
  RECT TopicRect() const;
  CEdit* TopicEdit();

  // --- State, for the window's own parts and tests ---
  struct Parts;
  Parts& GetParts() { return *m_parts; }
  // The notice strip while it is a window, else null.
  CWnd* NoticeStrip();
  bool SidePanelHidden() const;
  // The smallest size the user can drag the window to.
  SIZE MinTrackSize() const;
  // The caption, name and second header line as SetTitle left them.
  QString HeaderName() const;
  QString HeaderSecondLine() const;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetBitMapPath(QString folder) override;
  void DrawBackImage(CDC* dc, CRect rect) override;
  void OnCancel() override;
  void OnOK() override {}
  // The caption's close button closes like the window's own.
  void OnBnClickedButtonClose() override { RequestClose(); }

 private:
  void CreateControls();
  void RegisterSinks();
  void UnregisterSinks();
  bool SendToSession(int event, IBaseData* data);
  bool SendControl(int event, DWORD controlId, bool dropDown);
  void BuildFrames();
  void OnResized() override;
  void LayoutLocked();
  void OnToggleSidePanel();
  void ResizeForSideBar(int oldWidth);
  void HideNoticeStrip();
  void ApplyMinTrackSize();
  void DrawWindow(CDC* dc) override;
  RECT QuickbarRow() const override;
  bool OnSplitterMouse(UINT message, CPoint client);
  void SendFile(const QString& path);
  void OnFacePicked(WPARAM face, LPARAM path);
  void OnInputUpdated();
  void OnStockHover(DWORD stockId);
  void OnStockTimer(UINT_PTR id);
  void ClearStockPopup();
  void PutStoredMessage(LONG id);
  bool HandleCommand(UINT id, UINT code);
  bool OnQuickBarItem(UINT id);
  // Font, picture and capture, run alike from a quickbar button and its drop-down.
  bool RunInputTool(UINT id);
  void OnFacePicker();
  void OnInsertPicture();
  void OnCapture();
  void OnPutOut();
  void ToggleHistory();
  void OnHistoryButton();
  void HistoryMenu(POINT screen, const QString& tempCategory);
  void OnBoxMenu(UINT message, WPARAM withObject, LPARAM object);
  void UncheckQuickBar(UINT id);

  template <class>
  friend class talkpane::WindowSinks;
  void OnCaptureDone(LONG flag);
  void OnHotKeyChanged(const QString& name, BOOL off, DWORD modifiers, DWORD key);

  std::unique_ptr<Parts> m_parts;
};
