// The group window as the group session's tests watch it: every call is recorded; the window
// is a real (hidden) window that records the messages posted to it (1226, 1227) and holds a
// real message view (659) and input box (661).
#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "shared/base_data.h"
#include "talkpane/group_window.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "testing/ui/recording_window.h"

namespace testing_ui {

// Plays the group window for a session under test by turning calls into data: the action overrides
// append their arguments to public vectors, bump a counter or, for the tool bar, keep the latest
// pointer. The four getters answer from members and leave no record. Calls of different kinds land
// in separate members, so the order between, say, a title change and a shown message is not kept.
class FakeGroupWindow final : public talkpane::IGroupWindow {
 public:
  static constexpr UINT kViewId = 659;
  static constexpr UINT kInputId = 661;
  static constexpr UINT kRightPanelMessage = 1226;
  static constexpr UINT kQuestionMessage = 1227;

  // The window goes first because both controls are created as its children. They stack without
  // overlap: the view fills y 0 to 200 and the input box y 200 to 260, both 300 wide.
  FakeGroupWindow() : window({kRightPanelMessage, kQuestionMessage}) {
    (void)view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &window, kViewId);
    (void)input.Create(WS_CHILD | WS_VISIBLE, RECT{0, 200, 300, 260}, &window, kInputId);
  }

  // The pack is held in a ComPtr, so a test can still read it after ShowMessage has returned.
  struct Shown {
    ComPtr<IIMMsgPack> pack;
    QString sender;
  };
  struct RoomEvent {
    LONG code;
    DWORD id;
    ComPtr<IBaseData> data;
  };

  std::vector<std::pair<LONG, DWORD>> inits;  // kind, key
  std::vector<QString> infoTips;
  std::vector<RoomEvent> roomEvents;
  std::vector<QString> appendedTexts;               // AppendTextWithStockCodes
  // Filled in step with appendedTexts: entry i is the format of text i, so clear both together.
  std::vector<CHARFORMATW> appendedFormats;         // and the format of each
  std::vector<std::pair<QString, QString>> titles;  // title, notice
  std::vector<Shown> shown;                         // ShowMessage
  int closeRequests = 0;
  int lessonJoins = 0;
  std::vector<UINT> sidePages;
  std::vector<LONG> groupEvents;                         // HandleGroupEvent
  std::vector<std::pair<DWORD, LONG>> memberListEvents;  // number, event
  // The bar last passed to SetToolBar, not owned; a later call replaces it.
  CGroupToolBar* toolBar = nullptr;
  int rightPanelRedraws = 0;
  RECT sendButton{};  // what SendButtonRect answers

  // Declared before the two controls, so it is constructed before them and destroyed after them.
  RecordingWindow window;
  CChatRichEdit view;
  CChatRichEdit input;

  void Init(LONG kind, DWORD key) override { inits.emplace_back(kind, key); }
  // The position is dropped; only the text can be checked.
  void ShowInfoTip(int, int, const QString& text) override { infoTips.push_back(text); }
  void OnRoomEvent(LONG code, DWORD id, IBaseData* data) override {
    roomEvents.push_back({code, id, ComPtr<IBaseData>(data)});
  }
  void AppendTextWithStockCodes(const QString& text, const CHARFORMATW& format) override {
    appendedTexts.push_back(text);
    appendedFormats.push_back(format);
  }
  void SetTitleAndNotice(const QString& title, const QString& notice) override { titles.emplace_back(title, notice); }
  void ShowMessage(IIMMsgPack* pack, const QString& sender) override {
    shown.push_back({ComPtr<IIMMsgPack>(pack), sender});
  }
  void RequestClose() override { ++closeRequests; }
  void JoinLesson() override { ++lessonJoins; }
  void ShowSidePage(UINT pageId) override { sidePages.push_back(pageId); }
  void HandleGroupEvent(LONG event, IBaseData*) override { groupEvents.push_back(event); }
  void PassToMemberList(DWORD number, LONG event) override { memberListEvents.emplace_back(number, event); }
  void SetToolBar(CGroupToolBar* bar) override { toolBar = bar; }
  void RedrawRightPanel() override { ++rightPanelRedraws; }
  CChatRichEdit* MessageView() override { return &view; }
  CChatRichEdit* InputBox() override { return &input; }
  RECT SendButtonRect() override { return sendButton; }
  // Messages sent to this handle reach the recording window, which keeps the two IDs given in the
  // constructor.
  HWND Hwnd() override { return window.GetSafeHwnd(); }
};

}  // namespace testing_ui
