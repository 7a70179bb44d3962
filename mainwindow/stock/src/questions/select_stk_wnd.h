// The stock picker window: a child window that shows the skin picture "main\select.bmp"
// stretched as its background and hosts the own-stock add box over its whole client area.
#pragma once

#include <memory>

#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

namespace homedeck::stockpanels {

// The own-stock add box as the picker hosts it (the stock panel's control).
class ZV_TEST_API PickerAddBox {
 public:
  virtual ~PickerAddBox();
  virtual bool Create(CWnd* parent, const CRect& rect) = 0;
  // The box's search control; null before Create.
  virtual CWnd* SearchControl() = 0;
  virtual void Destroy() = 0;
};

}  // namespace homedeck::stockpanels

class ZV_TEST_API CSelectStkWnd : public CWnd {
 public:
  explicit CSelectStkWnd(std::unique_ptr<homedeck::stockpanels::PickerAddBox> addBox);
  ~CSelectStkWnd() override;

  bool HasBackground() const { return !m_background.IsNull(); }
  homedeck::stockpanels::PickerAddBox* AddBox() { return m_addBox.get(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CBitmap m_background;
  std::unique_ptr<homedeck::stockpanels::PickerAddBox> m_addBox;
};
