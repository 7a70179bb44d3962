// A skinned progress bar: a background drawable over the whole control and a foreground
// drawable over the part that the position reaches.
#pragma once

#include <memory>

#include "port/hresult.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class CGFDraw;

class ZV_API CProgressBar : public CWnd {
 public:
  CProgressBar();
  ZV_LOCAL ~CProgressBar() override;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id);

  // The bar owns the drawable from now on; the one held before is dropped.
  ZV_LOCAL HRESULT put_foreground(CGFDraw* draw);
  ZV_LOCAL HRESULT put_background(CGFDraw* draw);
  ZV_LOCAL HRESULT get_foreground(CGFDraw** draw) const;
  ZV_LOCAL HRESULT get_background(CGFDraw** draw) const;
  // A texture for the file (used as given), with its transparency switch on.
  HRESULT put_foreground_file(const QString& path);
  HRESULT put_background_file(const QString& path);

  // Stores the range; the bar is not repainted.
  HRESULT SetRange(DWORD minimum, DWORD maximum);
  ZV_LOCAL HRESULT GetRange(DWORD* minimum, DWORD* maximum) const;
  // Clamps to the range, sizes the foreground part and repaints.
  HRESULT SetPos(DWORD position);
  ZV_LOCAL HRESULT GetPos(DWORD* position) const;
  CRect GetForegroundRect() const { return m_foregroundRect; }

  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::unique_ptr<CGFDraw> m_foreground;
  std::unique_ptr<CGFDraw> m_background;
  DWORD m_min = 0;
  DWORD m_max = 100;
  DWORD m_pos = 0;
  CRect m_foregroundRect{0, 0, 1, 1};
};
