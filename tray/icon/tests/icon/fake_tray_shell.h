// A shell icon for tests: what the icon object shows, a switch for whether a notification area
// takes it, the icon's rectangle, and a way to click it.
#pragma once

#include <memory>
#include <vector>

#include "shell/tray_shell.h"

namespace notibar_testing {

struct ShellState {
  bool visible = false;
  bool trayPresent = true;
  QIcon frame;
  QString toolTip;
  QRect geometry;
  QPoint cursor{-100, -100};
  int shows = 0;
  std::function<void(UINT)> mouse;
};

class FakeTrayShell final : public notibar::TrayShell {
 public:
  explicit FakeTrayShell(std::shared_ptr<ShellState> state) : m_state(std::move(state)) {}
  void SetMouseHandler(std::function<void(UINT)> handler) override { m_state->mouse = std::move(handler); }
  void Show(const QIcon& frame) override {
    m_state->frame = frame;
    m_state->visible = true;
    ++m_state->shows;
  }
  void SetIcon(const QIcon& frame) override { m_state->frame = frame; }
  void SetToolTip(const QString& text) override { m_state->toolTip = text; }
  void Hide() override { m_state->visible = false; }
  bool IsShown() const override { return m_state->visible && m_state->trayPresent; }
  QRect Geometry() const override { return m_state->visible ? m_state->geometry : QRect(); }
  QPoint CursorPos() const override { return m_state->cursor; }

 private:
  std::shared_ptr<ShellState> m_state;
};

// Puts fake shell icons in place of the desktop's while it lives; `state` is the latest one's.
class ScopedFakeShell {
 public:
  ScopedFakeShell() {
    notibar::SetTrayShellFactory([this] { return std::make_unique<FakeTrayShell>(state); });
  }
  ~ScopedFakeShell() { notibar::SetTrayShellFactory(nullptr); }
  ScopedFakeShell(const ScopedFakeShell&) = delete;
  ScopedFakeShell& operator=(const ScopedFakeShell&) = delete;

  std::shared_ptr<ShellState> state = std::make_shared<ShellState>();
};

// Frames told apart by their colour.
inline QIcon ColourIcon(Qt::GlobalColor colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(colour);
  return QIcon(pixmap);
}

}  // namespace notibar_testing
