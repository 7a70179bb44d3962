/*
 * Collects the texts a paint draws by pointing one shared sink at a list while a scope lives, if
 * recording is on.
 */
#include <QApplication>
#include <QWidget>

#include "drawn_text_recording.h"
#include "wnd_widget.h"

namespace port::ui {
namespace {

// Painting happens on the main thread only.
bool g_recording = false;
std::vector<DrawnText>* g_sink = nullptr;

}  // namespace

void RecordDrawnTexts(bool on) {
  g_recording = on;
  if (on) return;
  // Lists already filled would otherwise still be returned by DrawnTexts.
  for (QWidget* widget : QApplication::allWidgets())
    if (WndWidget* window = WndWidget::Of(widget)) window->drawnTexts.clear();
}

std::vector<DrawnText> DrawnTexts(const QWidget* window) {
  const WndWidget* widget = WndWidget::Of(window);
  return widget ? widget->drawnTexts : std::vector<DrawnText>{};
}

std::vector<DrawnText>* DrawnTextSink() { return g_sink; }

// The previous sink is saved even when recording is off, because the destructor restores it
// unconditionally.
DrawnTextScope::DrawnTextScope(std::vector<DrawnText>& target) : m_previous(g_sink) {
  if (!g_recording) return;
  target.clear();
  g_sink = &target;
}

DrawnTextScope::~DrawnTextScope() { g_sink = m_previous; }

}  // namespace port::ui
