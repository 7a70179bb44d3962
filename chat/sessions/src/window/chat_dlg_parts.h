// The chat window's members, shared by the files that implement it.
#pragma once

#include <memory>

#include <QString>

#include "lookkit/button_ex.h"
#include "lookkit/flat_edit.h"
#include "lookkit/info_tip.h"
#include "lookkit/layout.h"
#include "lookkit/statics.h"
#include "port/com.h"
#include "port/ui/gdi.h"
#include "port/ui/tooltip.h"
#include "shared/service_source.h"
#include "window/blue_bar.h"
#include "window/box_menus.h"
#include "window/chat_dlg.h"
#include "window/chat_window_input.h"
#include "window/dock_frames.h"
#include "window/header_band.h"
#include "window/header_text.h"
#include "window/message_box_ops.h"
#include "window/splitter.h"
#include "window/stock_link_popup.h"

class CChatRichEdit;
class CChatSideBar;
class CChatStockInfoDlg;
class CInputQuickBar;

struct CChatDlg::Parts {
  Parts(CChatDlg& window, const ServiceSource& services);
  ~Parts();

  LONG kind = -1;
  DWORD key = 0;
  QString headPicture;
  bool sidePanelShown = false;
  bool historyShown = false;
  bool userResizes = false;  // set by the first press on a frame edge
  talkpane::InputSplitter splitter;
  talkpane::HeaderTexts header;
  CRect nameRect;
  CRect topicRect;
  talkpane::BoxMenus boxMenus;
  // The input text at the last face-shortcut check.
  QString rememberedInput;

  std::unique_ptr<CChatRichEdit> view;
  std::unique_ptr<CChatRichEdit> input;
  CButtonEx send;
  CButtonEx sendMode;
  CButtonEx close;
  CButtonEx sideToggle;
  CButtonEx history;
  CAutoEdit topicEdit;
  CStaticText topicLabel;
  std::unique_ptr<CInputQuickBar> quickBar;
  std::unique_ptr<CBlueBar> noticeStrip;
  std::unique_ptr<CChatSideBar> sideBar;
  CXInfoTip infoTip;
  CToolTipCtrl toolTip;
  CToolTipCtrl topicToolTip;

  CBitmap quickbarLeft, quickbarMiddle, quickbarRight;
  CBitmap rightTopShort, rightBottomShort, rightShort, splitStrip;

  // Layout frames in docking order.
  CIFrame topRow, headerFrame, sidePanel, toggleStrip, buttonRow, inputFrame, quickbarRow, viewFrame;

  talkpane::StockLinkPopup stockPopup;  // after the boxes: the popup goes first
  ComPtr<IUnknown> sinks;               // screen capture and hot keys
  talkpane::HeaderBand headerBand;
  talkpane::ChatWindowInput windowInput;
};

namespace talkpane {
// Top of the drawn header band, which reports header mouse events.
inline constexpr int kChatHeaderHeight = 83;
}  // namespace talkpane
