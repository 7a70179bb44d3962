/*
 * Marks a screen rectangle with a black ring, using one borderless widget that is built once, then
 * moved, masked and raised for a window and hidden afterwards.
 */
#include "camera/picked_window_frame.h"

#include <QPalette>
#include <QRegion>
#include <QWidget>

namespace fauxcam {

PickedWindowFrame::PickedWindowFrame() : m_widget(std::make_unique<QWidget>()) {
  // Mouse input passes through to whatever lies beneath, and bypassing the window manager keeps it
  // from decorating or placing the ring.
  m_widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus);
  m_widget->setAttribute(Qt::WA_ShowWithoutActivating);
  m_widget->setAutoFillBackground(true);
  QPalette palette;
  palette.setColor(QPalette::Window, Qt::black);
  m_widget->setPalette(palette);
}

PickedWindowFrame::~PickedWindowFrame() = default;

void PickedWindowFrame::Show(const QRect& window) {
  // A window at 100,100 of 200x150 gives an outer rectangle at 97,97 of 206x156.
  const QRect outer = window.adjusted(-kWidth, -kWidth, kWidth, kWidth);
  m_widget->setGeometry(outer);
  // Only the ring around the window is the frame's; the inside stays the window's own.
  m_widget->setMask(QRegion(0, 0, outer.width(), outer.height()) -
                    QRegion(kWidth, kWidth, window.width(), window.height()));
  m_widget->show();
  m_widget->raise();
}

void PickedWindowFrame::Hide() { m_widget->hide(); }

}  // namespace fauxcam
