// The group window's members, shared by the window and the parts that do its jobs.
#pragma once

#include <memory>

#include <QString>

#include "gift/gift_dlg.h"
#include "lookkit/button_ex.h"
#include "lookkit/flat_edit.h"
#include "lookkit/info_tip.h"
#include "lookkit/layout.h"
#include "lookkit/statics.h"
#include "port/com.h"
#include "port/ui/gdi.h"
#include "port/ui/tooltip.h"
#include "shared/service_source.h"
#include "teachbar/teach_bar_wnd.h"
#include "widgetry/volume_slider.h"
#include "window/box_menus.h"
#include "window/channel_dlg.h"
#include "window/channel_panel.h"
#include "window/dock_frames.h"
#include "window/message_box_ops.h"
#include "window/splitter.h"
#include "window/stock_link_popup.h"

class CChannelRightDlg;
class CChatRichEdit;
class CInputQuickBar;

struct CChannelDlg::Parts {
  Parts(CWnd& window, const ServiceSource& services);
  ~Parts();

  DWORD key = 0;
  LONG kind = -1;
  bool panelShown = true;
  bool lectureHolder = false;
  bool topicTruncated = false;
  talkpane::IChannelPanel* panel = nullptr;

  QString groupName;
  QString topicLine;  // " - " and the topic, or empty
  CRect nameRect;
  CRect topicRect;
  talkpane::InputSplitter splitter;
  talkpane::BoxMenus boxMenus;

  std::unique_ptr<CChatRichEdit> view;
  std::unique_ptr<CChatRichEdit> input;
  CButtonEx send, sendMode, close, history, panelToggle, bound, gift;
  CButtonEx speaker, microphone, micExtra, record;
  CVolumeSlider speakerVolume, micVolume;
  CAutoEdit topicEdit;
  CStaticText topicLabel;
  std::unique_ptr<CInputQuickBar> quickBar;
  CGroupToolBar* toolBar = nullptr;
  CXInfoTip infoTip;
  CToolTipCtrl toolTip;
  CToolTipCtrl topicToolTip;

  CBitmap quickbarLeft, quickbarMiddle, quickbarRight;

  // Layout frames in docking order.
  CIFrame headerFrame, rightPanel, toggleStrip, buttonRow, inputFrame, quickbarRow, viewFrame;
  // The message-view frame's height that keeps the chat readable under the docked video box; 0
  // while no box is docked.
  int videoViewFrameMinimum = 0;

  talkpane::StockLinkPopup stockPopup;  // after the boxes: the popup goes first
  ComPtr<IUnknown> sinks;               // screen capture and hot keys
  std::unique_ptr<talkpane::KeyModifierWatch> keyWatch;
  std::unique_ptr<CChannelRightDlg> rightPanelWindow;  // the right panel this window made

  // Commands and lectures.
  talkpane::ILessonRoom* lessonRoom = nullptr;
  std::unique_ptr<CTeachBarWnd> teachBar;
  std::unique_ptr<CGiftDlg> giftDialog;
};

namespace talkpane {
// The drawn header band, which reports header mouse events.
inline constexpr int kChannelHeaderHeight = 83;
// Gives the lecture item of the group tool bar back after a lecture ended.
inline constexpr UINT_PTR kLectureItemTimer = 5;
// Gives the window back after it opened the group-management dialog.
inline constexpr UINT_PTR kReenableTimer = 2;
// The header's tooltip tool of the topic.
inline constexpr UINT_PTR kChannelTopicToolId = 19068;
}  // namespace talkpane
