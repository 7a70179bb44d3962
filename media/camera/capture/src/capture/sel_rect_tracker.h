// The selection rectangle of a capture: its outline and eight handles drawn onto the capture
// window's surface, hit tests for the mouse and cursor logic, the rebuilding of the rectangle
// while a handle, an edge or the whole selection is dragged, and the size text. Before it
// changes what it drew it sends the restore-area message to its notify window.
#pragma once

#include <array>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class QImage;

namespace camera {

// Where the tracker draws: the capture window's surface.
class TrackerSurface {
 public:
  virtual ~TrackerSurface() = default;
  virtual QImage* DrawingSurface() = 0;
  // The tracker drew into `area` of the surface.
  virtual void TrackerDrew(const CRect& area) = 0;
};

// Hit-test results.
enum TrackerHit : int { kHitHandle = 1, kHitInside = 2, kHitEdge = 3, kHitOutside = 4 };

class ZV_TEST_API CSelTrackerBase {
 public:
  virtual ~CSelTrackerBase() = default;
  virtual int HitTest(int x, int y) const = 0;
  virtual int HitTestAgain(int x, int y) const { return HitTest(x, y); }
  virtual BOOL Contains(int x, int y) const = 0;
  virtual BOOL ContainsAgain(int x, int y) const { return Contains(x, y); }
  // Draws onto the owner's surface.
  virtual void Redraw();
  virtual void Draw(QImage& target) = 0;

  void SetOwner(TrackerSurface* owner) { m_owner = owner; }

 protected:
  TrackerSurface* m_owner = nullptr;
};

class ZV_TEST_API CSelRectTracker : public CSelTrackerBase {
 public:
  static constexpr int kHandleCount = 8;

  int HitTest(int x, int y) const override;
  BOOL Contains(int x, int y) const override;
  void Draw(QImage& target) override;

  virtual void BeginResize(int x, int y);
  virtual void ResizeTo(int x, int y);
  virtual void EndResize(BOOL keep);
  virtual void BeginMove(int x, int y);
  virtual void MoveTo(int x, int y);
  virtual void EndMove(BOOL keep);
  virtual void Erase();
  virtual void Reset();
  virtual void FinishResizeAt(int x, int y, BOOL erase);

  // Moves the selection by one step of the arrow keys.
  void MoveBy(int dx, int dy);
  // The "SelRectInfo" text filled with width and height.
  QString GetSizeText() const;
  // The first handle whose square holds the point, or -1.
  int HandleAt(int x, int y) const;
  // The system cursor for the point (IDC_*), 0 for none.
  std::uintptr_t CursorAt(int x, int y) const;
  CPoint HandlePoint(int index) const { return m_handles[size_t(index)]; }

  const CRect& Rect() const { return m_rect; }
  bool Drawn() const { return m_drawn; }
  bool Moving() const { return m_moving; }
  bool Resizing() const { return m_resizing; }
  CPoint Anchor() const { return m_anchor; }
  void SetEraseOnReset(bool erase) { m_eraseOnReset = erase; }
  void SetIncludeRect(bool include) { m_includeRect = include; }
  void SetNotifyWindow(HWND window) { m_notify = window; }

 private:
  // The edge (1 top, 3 right, 5 bottom, 7 left) the point lies on, or -1.
  int EdgeAt(int x, int y) const;
  CPoint Constrained(int x, int y) const;
  void Rebuild(CPoint point);
  void ComputeHandles();
  void SendRestore(const CRect* newRect);

  CRect m_rect;
  std::array<CPoint, kHandleCount> m_handles{};
  CPoint m_anchor;
  int m_dragMode = -1;
  bool m_drawn = false;
  bool m_moving = false;
  bool m_resizing = false;
  bool m_eraseOnReset = true;
  bool m_includeRect = false;
  HWND m_notify = nullptr;
};

}  // namespace camera
