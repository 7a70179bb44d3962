// The rich text views of the chat windows: the message view and the input box of every chat
// and lecture window. A window over a QTextEdit that carries links, in-text objects (faces,
// pictures, file links; each one object character, rich_objects.h) and the selection across
// focus changes; it tells its owner window about link events (message 1025), context-menu
// requests and dropped files (message 1330, to the top-level window).
//
// Positions count characters as the document does: a paragraph break and an object are one
// character each. Text read from the view gives a paragraph break as "\r".
#pragma once

#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include <QRectF>
#include <QSizeF>
#include <QString>

#include "port/com.h"
#include "port/ui/commctrl.h"
#include "port/ui/richedit.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/base_data.h"
#include "shared/service_source.h"
#include "talkpane/messageview/rich_objects.h"

class QTextCharFormat;
class QTextCursor;
class QTextEdit;

// Messages of the views.
inline constexpr UINT kRichEditOwnerNotify = 1025;     // to the owner: wParam one of the two below
inline constexpr WPARAM kRichEditPutOutMember = 1027;  // lParam: the member's Uin
inline constexpr WPARAM kRichEditStockHover = 1028;    // lParam: the stock key
inline constexpr UINT kRichEditFileDropped = 1330;     // wParam: const char16_t* path
// Commands the views handle themselves.
inline constexpr UINT kRichEditCutCommand = 18991;
inline constexpr UINT kRichEditCopyCommand = 18992;
inline constexpr UINT kRichEditSaveAsCommand = 18995;

// One link range of a view and what it means; a new record's data object is empty. The view
// keeps its records until its window goes.
struct tagRichLink {
  LONG reserved = 0;
  LONG start = 0;
  LONG end = 0;
  LONG ordinal = 0;
  GUID kind{};
  ComPtr<IBaseData> data = NewLinkData();  // "key"; a file link "strFileFolder" and "strFileSelect"
  LONG number = 0;                         // member names: the group number, 0 outside groups

  // An empty data object, or none when it cannot be made.
  ZV_TEST_API static ComPtr<IBaseData> NewLinkData();
};

class ZV_TEST_API CLinkRichEdit : public CWnd, private IRichObjectSite {
 public:
  // The view finds the chat, group, stock and main window services through `services`; the
  // default finds the platform core's.
  CLinkRichEdit();
  explicit CLinkRichEdit(ServiceSource services);
  ~CLinkRichEdit() override;
  CLinkRichEdit(const CLinkRichEdit&) = delete;
  CLinkRichEdit& operator=(const CLinkRichEdit&) = delete;

  // ES_READONLY makes a view the user cannot edit.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The window that receives the view's notifications; set by the owner after creation.
  void SetOwnerWindow(HWND owner);
  HWND GetOwnerWindow() const;
  // The messages a context-menu request sends the owner, in order: wParam 1 when exactly one
  // object is selected, else 0; lParam the object under the pointer (IRichOleObject*) or 0.
  void AddContextCommand(UINT message);

  void SetBackgroundColor(COLORREF colour);
  // The format of text typed or appended without a format of its own.
  QTextCharFormat GetDefaultCharFormat() const;
  void SetDefaultCharFormat(const QTextCharFormat& format);

  // Hover and click handling of the link in the notified range; the view passes its own
  // link events here.
  void OnLinkNotify(const ENLINK& notify);
  // The rectangle (view coordinates) for the tip of the stock link under the mouse; FALSE,
  // rect untouched, when there is none.
  BOOL GetStockTipRect(RECT* rect);
  // Whether the point of the screen lies on the text of the stock link last hovered.
  bool OnHoveredStockLink(const POINT& screen) const;
  // The member menu of a member name (nothing for the own Uin).
  void ShowMemberMenu(DWORD uin, DWORD group);

  // --- Text and selection ----------------------------------------------------------------
  QString GetText() const;
  LONG GetTextLength() const;
  void GetSel(CHARRANGE& range) const;
  // -1 as start puts the caret at the end; -1 as end selects to the end.
  void SetSel(LONG start, LONG end);
  QString GetSelText() const;
  // Replaces the selection by plain text; the caret ends behind it.
  void ReplaceSel(const QString& text);
  // A cursor holding the view's selection (null document before creation).
  QTextCursor Cursor() const;
  void SetCursor(const QTextCursor& cursor);

  // --- One edit ---------------------------------------------------------------------------
  // While one lives, what is put into the view changes the document as one edit: the layout
  // follows once and the text widget takes the selection once, when the outermost one ends.
  // Meanwhile the selection calls above work on a cursor the view keeps for it.
  class ZV_TEST_API OneEdit {
   public:
    explicit OneEdit(CLinkRichEdit& view);
    ~OneEdit();
    OneEdit(const OneEdit&) = delete;
    OneEdit& operator=(const OneEdit&) = delete;

   private:
    CLinkRichEdit& m_view;
  };

  // --- Objects ----------------------------------------------------------------------------
  // Puts the object at the selection as one object character; FALSE without a window.
  BOOL InsertObject(IRichOleObject* object, int kind, LONG face, const QString& path);
  // The view's object at the character position, else null.
  IRichOleObject* ObjectAt(LONG position) const;
  // Positions of the view's objects in document order.
  std::vector<LONG> ObjectPositions() const;
  // The site the view gives its objects; an object gets it before it loads, as its insertion
  // does.
  IRichObjectSite* ObjectSite() { return this; }

  // --- Links ------------------------------------------------------------------------------
  std::vector<tagRichLink>& Links() { return m_links; }

  // The text widget; null before creation.
  QTextEdit* GetTextEdit() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // The view's own scrolling (WM_VSCROLL codes); the base scrolls as asked.
  virtual void OnVScroll(UINT code, int position);
  virtual void OnMouseWheel(int delta);
  void ScrollDefault(UINT code, int position);

 private:
  class TextArea;
  class InputFilter;
  class ObjectHandler;
  friend class TextArea;
  friend class InputFilter;
  friend class ObjectHandler;

  // The object's character and where the layout last put it.
  struct ObjectEntry {
    ComPtr<IRichOleObject> object;
    LONG position = -1;  // where the layout or a paint last met its character
    QSizeF laidOut;      // the size the layout gave it; invalid before its first layout
    QRectF drawn;        // where it was drawn last, in document coordinates
  };

  void OnObjectChanged(IRichOleObject* object) override;
  bool IsObjectShown(const IRichOleObject* object) override;
  std::shared_ptr<pictures::PictureBudget> PictureMemory() override;
  void CreateArea();
  void WatchObjects();
  void ReleaseObjects();
  IRichOleObject* ObjectOfKey(qint64 key) const;
  // The key of the view's object whose character is at the position, 0 for none.
  qint64 KeyAt(LONG position) const;
  ObjectEntry* EntryOf(const IRichOleObject* object, qint64* key = nullptr);
  // The layout changed within the rectangle: what was drawn there is drawn again before it
  // counts as shown.
  void ForgetDrawn(const QRectF& rect);
  void MouseOverLinks(const QPoint& point);
  bool LinkEvent(UINT message, const QPoint& point);
  void ContextMenuAt(const QPoint& point);

  TextArea* m_area = nullptr;
  InputFilter* m_filter = nullptr;
  std::unique_ptr<QTextCursor> m_editCursor;  // the selection while one edit lives
  int m_editDepth = 0;
  HWND m_owner = nullptr;
  std::vector<tagRichLink> m_links;
  LONG m_hoverKey = 0;
  LONG m_hoverOrdinal = -1;
  CHARRANGE m_savedSel;
  std::vector<UINT> m_contextCommands;
  std::map<qint64, ObjectEntry> m_objects;
  std::unordered_map<const IRichOleObject*, qint64> m_objectKeys;
  std::set<qint64> m_drawnKeys;  // objects drawn since the layout last changed where they were
  std::shared_ptr<pictures::PictureBudget> m_pictures;
  qint64 m_nextObjectKey = 1;
  bool m_settingText = false;
  ServiceSource m_services;
};

// A picture still on its way into the message view.
struct tagPendingPicture {
  GUID id{};
  QString path;
  LONG start = 0;
  LONG end = 0;
  bool keep = false;  // true: when done, only the entry goes
  IRichOleObject* placeholder = nullptr;
};

class ZV_TEST_API CChatRichEdit : public CLinkRichEdit {
 public:
  CChatRichEdit();
  explicit CChatRichEdit(ServiceSource services);
  ~CChatRichEdit() override;

  // The message the view sends its parent on a context-menu request (2024 input box, 2025
  // message view), as AddContextCommand.
  void SetNotifyMessage(UINT message);

  struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const;
  };
  std::map<GUID, tagPendingPicture, GuidLess>& PendingPictures() { return m_pending; }

 protected:
  // One line per wheel notch; the thumb scrolls only when released.
  void OnVScroll(UINT code, int position) override;
  void OnMouseWheel(int delta) override;

 private:
  std::map<GUID, tagPendingPicture, GuidLess> m_pending;
};
