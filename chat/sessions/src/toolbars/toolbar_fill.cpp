/*
 * Turns tables of button descriptions into toolbar buttons and gives a chat toolbar its shared
 * style, spacing and colours. The functions keep no state of their own; each works on the bar
 * passed in.
 */
#include "toolbars/toolbar_fill.h"

#include <vector>

#include "lookkit/dor_toolbar_ctrl.h"
#include "storage/config.h"
#include "toolbars/toolbar_tables.h"

namespace talkpane {

bool AddToolButtons(CDORToolBarCtrl& bar, std::span<const ToolButton> buttons) {
  std::vector<tagDORTBBUTTON> records;
  for (std::size_t i = 0; i < buttons.size(); ++i)
    records.push_back({buttons[i].command, buttons[i].image, int(i), buttons[i].flags, 0});
  // Each record carries its position as third value, and the texts are added afterwards in that
  // same order from 0, so the two loops must stay in step. A refusal returns before any text or
  // tip is set.
  if (!bar.AddButtons(int(records.size()), records.data())) return false;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    bar.AddStrings(DOR::LoadStringW(QString::fromUtf16(buttons[i].textKey)));
    bar.SetButtonTip(int(i), DOR::LoadStringW(QString::fromUtf16(buttons[i].tipKey)));
  }
  return true;
}

void SetToolSpacing(CDORToolBarCtrl& bar) {
  bar.SetStartMargin(0, FALSE);
  bar.SetStartMargin(0, TRUE);
  bar.SetButtonInterval(0, TRUE);
  bar.SetButtonInterval(0, FALSE);
}

void ApplyToolColours(CDORToolBarCtrl& bar) {
  bar.SetButtonTextColor(RGB(1, 70, 105), -1, 15);
  bar.SetClientEdgeColor(0, 0);
  for (DWORD states : {144u, 4u, 288u}) bar.SetButtonColor(0, states);
}

bool CreateToolBar(CDORToolBarCtrl& bar, CWnd* parent, const RECT& rect) {
  return bar.CreateEx(parent, kToolBarStyle, kToolBarWindowStyle, rect, kToolBarId) != FALSE;
}

void UseSharedChevron(CDORToolBarCtrl& bar) { bar.SetExtendImageList(CDORToolBarCtrl::GetToolBarExtendImageList(0)); }

}  // namespace talkpane
