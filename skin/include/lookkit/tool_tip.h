// A holder of one standard tooltip with one tool, for windows that want the plain tooltip.
#pragma once

#include <memory>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class CToolTipCtrl;
struct MSG;

class ZV_API gToolTip {
 public:
  gToolTip();
  ~gToolTip();
  gToolTip(const gToolTip&) = delete;
  gToolTip& operator=(const gToolTip&) = delete;

  // Replaces any tooltip held by a new one (a balloon when `balloon` is nonzero) owned by
  // `parent`, whose tool is the parent's child control `id` (or the window `tool`). A tool
  // that cannot be registered is reported in a message box. Returns 1.
  int AddTip(HWND parent, HINSTANCE instance, const QString& text, UINT id, int balloon);
  int AddTip(HWND parent, HINSTANCE instance, const QString& text, HWND tool, int balloon);
  // Hands the message to the tooltip when one exists.
  void Active(MSG* msg);
  // Destroys the tooltip; returns 1.
  int Clear(int unused = 0);

  CToolTipCtrl* Control() const { return m_tip.get(); }

 private:
  ZV_LOCAL int AddWindowTip(HWND parent, const QString& text, HWND tool, int balloon);
  std::unique_ptr<CToolTipCtrl> m_tip;
};
