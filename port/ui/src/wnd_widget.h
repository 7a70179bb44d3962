// The widget behind every CWnd: turns Qt's events into the window's messages.
#pragma once

#include <QImage>
#include <QWidget>

#include "port/types.h"
#include "port/ui/drawn_texts.h"

class CWnd;

namespace port::ui {

class WndWidget : public QWidget {
 public:
  WndWidget(CWnd* owner, QWidget* parent, Qt::WindowFlags flags);
  ~WndWidget() override;

  CWnd* owner = nullptr;
  // A layered window's picture, shown with its per-pixel alpha instead of painting.
  QImage layered;
  QSize lastSize{-1, -1};
  // A window's frame as its last move or resize left it (invalid before the first).
  QRect lastFrame;
  // The texts of the last paint, kept while drawn texts are recorded.
  std::vector<DrawnText> drawnTexts;

  // Whether a widget of this layer is handling an event now (deleting widgets waits then).
  static bool Busy();
  // The layer's widget behind `object`, null for any other object. Never a dynamic_cast: Qt
  // hands over widgets of libraries built without type information too (the web engine's),
  // and casting one of those crashes.
  static WndWidget* Of(const QObject* object);

  void setVisible(bool visible) override;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  // A press that a top-level window's hit test gave to the frame: its code, else 0.
  LRESULT m_ncPress = 0;
  bool ButtonMessage(QMouseEvent* e, UINT clientMessage, UINT ncMessage, bool press);
};

// The MK_ flags of a mouse message's wParam.
WPARAM KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// A point packed as a mouse message's lParam.
LPARAM PointParam(QPoint p);

// Sends WM_SIZE with the widget's current state and size.
void SendSize(WndWidget* widget);
// The widget currently answering WM_SETCURSOR.
QWidget* CursorTarget();

}  // namespace port::ui
