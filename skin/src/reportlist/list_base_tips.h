// The report list's two tips: the application tip (the application's text for the item or
// sub-item under the cursor, after the initial delay) and the label tip (at once, over a
// label too narrow for its text). Each mouse move asks again only when the place changed.
#pragma once

#include <memory>

#include <QString>

#include "lookkit/list_base.h"
#include "port/visibility.h"

class ZV_LOCAL CListBase::Tips {
 public:
  // The list base owns its tips and outlives them.
  explicit Tips(CListBase& base);
  ~Tips();

  // Made once the list's window is there.
  void Create();
  // Takes the info-tip and label-tip bits of an extended-style change.
  void TakeStyle(DWORD mask, DWORD style);
  void Relay(POINT point);
  // Forgets what the tips describe, so the next mouse move asks again.
  void Refresh();
  void HideLabel();
  void Destroy();

  lookkit::ListTipWindow* Application() const { return m_appTip.get(); }
  lookkit::ListTipWindow* Label() const { return m_labelTip.get(); }
  int Item() const { return m_tipItem; }
  int SubItem() const { return m_tipSubItem; }

 private:
  void Hide();
  void ShowLabel(int item, int subItem);

  CListBase& m_base;
  CListCtrl* m_list;
  BYTE m_infoTips = 0;
  BYTE m_labelTips = 0;
  int m_tipItem = -1;
  int m_tipSubItem = -1;
  UINT m_tipFlags = 0;
  QString m_tipText;
  QString m_labelTipText;
  std::unique_ptr<lookkit::ListTipWindow> m_appTip;
  std::unique_ptr<lookkit::ListTipWindow> m_labelTip;
};
