// The layout engine: elements (CIFrame) describe regions with size, margins, an attach
// point and the child windows placed in them; a dock panel docks elements against the sides
// of the free client area of its host window, a stack panel stacks them in a column, a row
// or a wrapping grid. Everything runs on the host window's thread.
#pragma once

#include <vector>

#include "lookkit/anchor.h"
#include "port/com.h"
#include "port/types.h"
#include "port/visibility.h"

struct IBaseData;
struct tagBaseArg;

class CIFrame {
 public:
  ZV_API CIFrame();
  ZV_API CIFrame(const CIFrame& other);
  CIFrame& operator=(const CIFrame& other);
  ZV_API ~CIFrame();

  void put_rect(const CRect& rect) { m_rect = rect; }
  void get_rect(CRect& rect) const { rect = m_rect; }
  void put_margin(const CRect& margin) { m_margin = margin; }
  void get_margin(CRect& margin) const { margin = m_margin; }
  void put_size(SIZE size) { m_size = size; }
  void get_size(SIZE& size) const { size = m_size; }
  void put_point(BYTE point) { m_point = point; }
  void get_point(BYTE& point) const { point = m_point; }
  void put_hidden(BOOL hidden) { m_hidden = hidden; }
  void get_hidden(BOOL& hidden) const { hidden = m_hidden; }
  void put_autoWidth(BOOL value) { m_autoWidth = value; }
  void get_autoWidth(BOOL& value) const { value = m_autoWidth; }
  void put_autoHeight(BOOL value) { m_autoHeight = value; }
  void get_autoHeight(BOOL& value) const { value = m_autoHeight; }
  void put_forceLayout(BOOL value) { m_forceLayout = value; }
  void get_forceLayout(int* value) const {
    if (value) *value = m_forceLayout;
  }
  void put_mainsize(SIZE size) { m_mainsize = size; }

  // Stores the rectangle and moves the element's window there (repainting).
  void SetAnchorRect(const CRect& rect);
  const CRect& AnchorRect() const { return m_anchorRect; }
  // Appends a copy.
  ZV_API void AddElement(CIFrame element);
  // Removes the first child placing `window`.
  ZV_API void DelElement(HWND window);
  // Shows or hides the window of child `index` (negative: every child); hidden flags stay.
  void ShowElement(int index);
  void HideElement(int index);
  // Places the child windows inside rect by their points, margins, sizes and stretch flags.
  ZV_TEST_API void LayoutElement();

  const std::vector<CIFrame>& Children() const { return m_children; }
  IBaseData* data() const { return m_data.get(); }
  // Holds a reference to `data` (null for none).
  void SetData(IBaseData* data);

  // The window this element places; hosts write it directly.
  HWND hwnd = nullptr;
  CAnchor anchor;

 private:
  friend class CDockPanel;
  friend class CStackPanel;
  void ShowChildren(int index, int command);

  CRect m_rect;
  CRect m_margin;
  SIZE m_size{};
  CRect m_anchorRect;
  SIZE m_mainsize{};
  BOOL m_autoHeight = FALSE;
  BOOL m_autoWidth = FALSE;
  BOOL m_forceLayout = FALSE;
  BOOL m_hidden = FALSE;
  BYTE m_point = 0;
  std::vector<CIFrame> m_children;
  ComPtr<IBaseData> m_data;
};

// The base of the panels: the host window, the re-entrancy guard, the lock and the hooks.
class ZV_API CLayoutPanel {
 public:
  virtual ~CLayoutPanel() = default;

  // Runs the layout from `start` (null: every element); 1 when it was deferred (a layout is
  // running, or the panel is locked), else Layout_Internal's result.
  virtual LONG Layout(CIFrame* start);
  virtual LONG Layout() { return Layout(nullptr); }
  virtual HRESULT Layout_Internal(CIFrame* start) { return E_NOTIMPL; }

  virtual LONG OnMessage(CIFrame* element, tagBaseArg* arg, int* a, long* b, int* c) { return 0; }
  virtual LONG OnMsgPaint(CIFrame* element, tagBaseArg* arg, int* a, long* b, int* c) { return 0; }
  virtual LONG OnMsgSizeChange(CIFrame* element, tagBaseArg* arg, int* a, long* b, int* c);
  virtual LONG OnMsgLock(CIFrame* element, tagBaseArg* arg, int* a, long* b, int* c);
  virtual LONG OnChildMsgSizeChange(CIFrame* element, tagBaseArg* arg, int* a, long* b, int* c);
  virtual LONG OnChildMsgHiddenChange(CIFrame* element, tagBaseArg* arg, int* a, long* b, int* c);

  void LockUpdate() { m_locked = 1; }
  BOOL IsLockUpdate() const { return m_locked; }
  BOOL IsFrameHidden(const CIFrame* element) const {
    BOOL hidden = TRUE;
    if (element) element->get_hidden(hidden);
    return hidden;
  }
  BOOL IsFrameForceLayout(const CIFrame*) const { return FALSE; }
  virtual HRESULT DelFrame(CIFrame*) { return S_OK; }
  void AutoSize() {}
  ZV_LOCAL CRect _GetClientRect() const;

  void SetHostWindow(HWND host) { m_host = host; }
  HWND GetHostWindow() const { return m_host; }
  BOOL IsLayoutPending() const { return m_layoutPending; }

 protected:
  HWND m_host = nullptr;
  BYTE m_inLayout = 0;
  BYTE m_layoutPending = 0;
  BYTE m_locked = 0;
};

// Docks elements by their data's integer "dock": 0 left, 1 right, 2 top, 3 bottom, 4 fill
// (elements after a visible fill element are not placed).
class ZV_API CDockPanel : public CLayoutPanel {
 public:
  CDockPanel() = default;
  CDockPanel(const CDockPanel&) = default;
  CDockPanel& operator=(const CDockPanel&) = default;
  ~CDockPanel() override = default;

  HRESULT Layout_Internal(CIFrame* start) override;
  HRESULT AddFrame(CIFrame* element, IBaseData* data);
  HRESULT DelFrame(CIFrame* element) override;
  HRESULT put_minFillSize(SIZE size) {
    m_minFillSize = size;
    return S_OK;
  }
  HRESULT get_minFillSize(SIZE* size) const {
    if (size) *size = m_minFillSize;
    return S_OK;
  }
  HRESULT FinalDestroy() {
    m_frames.clear();
    return S_OK;
  }
  const std::vector<CIFrame*>& Frames() const { return m_frames; }

 protected:
  ZV_LOCAL void DockLeft(CIFrame* element, CRect& free);
  ZV_LOCAL void DockRight(CIFrame* element, CRect& free);
  ZV_LOCAL void DockTop(CIFrame* element, CRect& free);
  ZV_LOCAL void DockBottom(CIFrame* element, CRect& free);
  ZV_LOCAL void DockFill(CIFrame* element, CRect& free);

 private:
  std::vector<CIFrame*> m_frames;  // owned by the host
  SIZE m_minFillSize{-1, -1};
};

enum EStackOrientation : INT {
  StackVertical = 0,
  StackHorizontal = 1,
  StackVerticalWrap = 2,
  StackHorizontalWrap = 3,
};

class ZV_TEST_API CStackPanel : public CLayoutPanel {
 public:
  CStackPanel() = default;
  CStackPanel(const CStackPanel&) = default;
  CStackPanel& operator=(const CStackPanel&) = default;
  ~CStackPanel() override = default;

  HRESULT Layout_Internal(CIFrame* start) override;
  virtual HRESULT put_orientation(EStackOrientation orientation);
  virtual HRESULT get_orientation(EStackOrientation* orientation) const;
  virtual HRESULT put_same(BOOL same);
  virtual HRESULT get_same(BOOL* same) const;
  virtual HRESULT put_sort(BOOL sort);
  virtual HRESULT get_sort(BOOL* sort) const;

  HRESULT AddFrame(CIFrame* element, IBaseData* data);
  // Puts the element at `position` (0 the first; clamped to the list) and lays out again.
  HRESULT InsertFrame(CIFrame* element, int position);
  HRESULT MoveTo(CIFrame* element, int position);
  HRESULT DelFrame(CIFrame* element) override;
  // The element at `index` of the list; E_INVALIDARG past the end, E_POINTER for null.
  HRESULT GetFrameByLayoutOrder(UINT index, CIFrame** element) const;
  // The size the visible elements need; measuring does not lock the panel.
  HRESULT CalcClientSize(SIZE hint, SIZE* size) const;
  HRESULT FinalDestroy() {
    m_frames.clear();
    return S_OK;
  }

 private:
  void PlaceColumnOrRow(const std::vector<CIFrame*>& pending, LONG x, LONG y, LONG extent, bool column) const;

  EStackOrientation m_orientation = StackVertical;
  BOOL m_same = FALSE;
  std::vector<CIFrame*> m_frames;  // owned by the host
  BOOL m_sort = FALSE;
};
