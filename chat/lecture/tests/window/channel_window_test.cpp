// The group window against its session and services: layout, voice controls, keys by send
// mode, the close question in class, the splitter, the own message and prompts, picked faces,
// title and topic, and the minimum size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include "channel_window_support.h"
#include "common/vec_sink.h"
#include "interfaces/camera.h"
#include "interfaces/chat_session.h"
#include "interfaces/hot_keys.h"
#include "interfaces/msg_pack.h"
#include "interfaces/room_events.h"
#include "kernel/messages/msg_util.h"
#include "rightpanel/channel_right_dlg.h"
#include "shared/base_data.h"
#include "sidebar/chat_side_bar.h"
#include "stocktip/chat_stock_info_dlg.h"
#include "storage/config.h"
#include "talkpane/group_window.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "talkpane/messageview/rich_objects.h"
#include "teachbar/teach_bar_wnd.h"
#include "testing/core/linked_module.h"
#include "testing/event_loop.h"
#include "testing/login/login_fakes.h"
#include "testing/manual_clock.h"
#include "testing/stubs/chat_session_stubs.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/fake_dialogs.h"
#include "testing/ui/scripted_menus.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "toolbars/input_quick_bar.h"
#include "tree/room_tree_wnd.h"
#include "window/channel_dlg.h"
#include "window/channel_dlg_parts.h"
#include "window/channel_panel.h"
#include "window/chat_dlg.h"
#include "window/header_text.h"

using namespace Qt::StringLiterals;
using namespace channel_testing;

namespace {

// The group session: records the window's events and answers the close question.
class RecordingWindowSession final
    : public ComObject<RecordingWindowSession, SingleThreadCount, testing_stubs::ChatSessionStub> {
 public:
  std::vector<std::pair<int, BYTE>> events;  // code, "cMouseEvent"
  std::vector<DWORD> controlEvents;          // "dwControlID" of each event 1002
  int sends = 0;
  // An empty optional writes nothing into the event's data, so the window decides by itself. A set
  // value goes back through the same data object that the window passed in.
  std::optional<BOOL> closeAnswer;  // written as "bCancelClose" on 1003

  HRESULT OnWindowEvent(int event, IBaseData* data) override {
    // 0xFF stays in the record when an event carries no data, which keeps such an event apart from
    // one whose mouse value is 0.
    BYTE mouse = 0xFF;
    if (data) (void)data->GetByte(kChatMouseEventKey, &mouse);
    events.emplace_back(event, mouse);
    DWORD control = 0;
    if (event == kChatEventControl && data) (void)data->GetDword(kChatControlIdKey, &control);
    // An event 1002 without data is still entered, as 0, so the length of the list equals the
    // number of control events.
    if (event == kChatEventControl) controlEvents.push_back(control);
    if (event == kChatEventCloseQuery && closeAnswer && data) (void)data->SetBool(kChatCancelCloseKey, *closeAnswer);
    return S_OK;
  }
  HRESULT SendInput() override {
    ++sends;
    return S_OK;
  }
  // Counts only the close questions, so a test can check them whatever other events the window
  // sent before or after.
  int closeQueries() const {
    return int(std::ranges::count_if(events, [](const auto& e) { return e.first == kChatEventCloseQuery; }));
  }

 private:
  // The private destructor rules out objects on the stack and a direct delete. The session is made
  // with Make and lives as long as someone holds a reference to it.
  ~RecordingWindowSession() = default;
};

// Stands in for the right panel wherever the window asks through the panel interface. The answers
// are plain fields that a test may change while the window is open, and the page and mode button
// calls are written down in order.
class FakePanel final : public talkpane::IChannelPanel {
 public:
  bool inClass = false;
  int pages = 0;
  bool sideBar = true;
  std::vector<bool> modeButton;  // each EnableModeButton
  std::vector<UINT> shownPages;
  bool InClass() override { return inClass; }
  int PageCount() override { return pages; }
  bool HasSideBar() override { return sideBar; }
  void ShowPage(UINT pageId) override { shownPages.push_back(pageId); }
  void PassToMemberList(DWORD, LONG) override {}
  void Redraw() override {}
  void EnableModeButton(bool enable) override { modeButton.push_back(enable); }
};

// The window's fakes and the system faces the face picker draws.
std::vector<testing_core::CoreComponent> componentsWithFaces() {
  // The list is a copy with one more entry. The face component comes from the module linked into
  // the test, because the face test inserts a real system face into the input box.
  auto all = ChannelFakeComponents();
  all.push_back({u"Faces"_s, CLSID_CSysFaceDraw, testing_core::kLinkedModule, {uuidof<ISysFaceDraw>()}});
  return all;
}

// Each test starts online with its own services, session and manual clock, and calls open() for
// the window. Members are destroyed in reverse order, so what is declared later may use what is
// declared earlier, and the window, declared last, may point at the panel and the session.
class ChannelWindowTest : public ::testing::Test {
 protected:
  // A status of 1 lets a send through. The offline test sets it to 0 after opening its window.
  void SetUp() override { testing_login::StatusState().status->selfStatus = 1; }
  void TearDown() override {
    // The window goes first, while the services and the state it was opened with still stand.
    // Resetting the state before that would let the closing window meet settings the test never
    // gave it.
    window.reset();
    testing_ui::ResetSessionState();
  }

  // A new window of the group, whose session is open.
  CChannelDlg& open() {
    // The entry is in place before Init names the same group and kind, so a lookup by that pair
    // finds the recording session. The map holds a reference of its own beside the fixture's.
    testing_ui::State().chatSessions->open[{kGroup, kChatSessionGroup}] = ComPtr<IChatSession>(session.get());
    // A second call in the same test builds the new window and then destroys the old one. A
    // reference returned by an earlier open() is dangling from here on, so loops must take the new
    // one.
    window = std::make_unique<CChannelDlg>();
    EXPECT_TRUE(window->Create(talkpane::kChannelDlgTemplate, nullptr));
    window->Init(kChatSessionGroup, kGroup);
    // From here the fake answers the window's questions about its panel. RightPanel() still
    // returns the panel window that the dialog made itself, and the docking and room tree tests
    // work on that one.
    window->SetRightPanel(&panel);
    // The size is set before the window is shown, and the panel holds no page at this point, so no
    // minimum size widens the 580 pixels.
    window->MoveWindow(0, 0, 580, 550);
    window->ShowWindow(SW_SHOW);
    // The window is activated and the input box focused by hand, because the key tests need the
    // focus and a finished capture goes to the active window only.
    QApplication::setActiveWindow(window->Widget());
    input()->setFocus();
    return *window;
  }
  QTextEdit* input() { return window->InputBox()->GetTextEdit(); }
  QTextEdit* view() { return window->MessageView()->GetTextEdit(); }
  // GetWindowRect answers in screen coordinates. Turning them into the dialog's client coordinates
  // makes the results independent of where the window stands and comparable with client().
  CRect childRect(CWnd& child) const {
    CRect rect;
    child.GetWindowRect(&rect);
    window->ScreenToClient(&rect);
    return rect;
  }
  CRect client() const {
    CRect rect;
    window->GetClientRect(&rect);
    return rect;
  }

  // Timers run on this clock, so a delay passes only when a test advances it, and a limit such as
  // 500 ms can be checked on both sides. It is declared before the core and so outlives everything
  // that may hold a timer.
  testing_support::ScopedManualClock clock;
  // The core brings up the fake services under the test's own user id. The message pack class is
  // registered as well, because messageOf builds real packs rather than fakes.
  testing_ui::UiCore core{
      kSelf, {.extra = componentsWithFaces(), .objects = {{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}}}};
  ComPtr<RecordingWindowSession> session = RecordingWindowSession::Make();
  testing_ui::ScriptedMenus menus;
  FakePanel panel;
  std::unique_ptr<CChannelDlg> window;
};

TEST_F(ChannelWindowTest, BarsStackFromTheBottomEdgeAndTheViewFillsTheRest) {
  CChannelDlg& dlg = open();
  auto& p = dlg.GetParts();
  const CRect c = client();
  // The right panel keeps 261 pixels at the right edge and the toggle strip 7 more.
  const LONG edge = c.right - 261 - 7;
  // The distances count leftwards from the edge: the send mode button ends 2 pixels before it, the
  // send button 26 and the close button 97. They stay right for any client width.
  EXPECT_EQ(edge - childRect(p.sendMode).right, 2);
  EXPECT_EQ(edge - childRect(p.send).right, 26);
  EXPECT_EQ(edge - childRect(p.close).right, 97);
  EXPECT_EQ(c.bottom - childRect(p.send).bottom, 5);
  struct Voice {
    CWnd* control;
    LONG left;
  };
  // The offsets count from a common start at 15, so the speaker button begins at 17, the
  // microphone at 109 and the record button at 226. The control's id is printed to tell which row
  // failed.
  for (const Voice& v : {Voice{&p.speaker, 2}, Voice{&p.speakerVolume, 34}, Voice{&p.microphone, 94},
                         Voice{&p.micVolume, 122}, Voice{&p.micExtra, 180}, Voice{&p.record, 211}})
    EXPECT_EQ(childRect(*v.control).left, 15 + v.left) << v.control->GetDlgCtrlID();
  const CRect input = childRect(*dlg.InputBox());
  // For a client height H the input box runs from H - 124 to H - 34. The quickbar row takes the 30
  // pixels above it, so the message view ends at H - 154.
  EXPECT_EQ(input.bottom, c.bottom - 34);
  EXPECT_EQ(input.Height(), 90);
  const CRect view = childRect(*dlg.MessageView());
  EXPECT_EQ(view.top, talkpane::kChannelHeaderHeight + 33) << "below the teaching bar";
  EXPECT_EQ(view.bottom, input.top - 30) << "the quickbar row lies between";
  EXPECT_EQ(view.right, edge);
  // The gift button overlaps the quick bar's right end and is drawn and clicked above it.
  const CRect gift = childRect(p.gift);
  EXPECT_EQ(gift.left, 2 + 162);
  // childAt returns the innermost widget at that point. A child of the gift button therefore
  // counts as the button, while the quick bar or one of its children means that the stacking order
  // is wrong.
  QWidget* atGift = dlg.Widget()->childAt(gift.CenterPoint().x, gift.CenterPoint().y);
  EXPECT_TRUE(atGift == p.gift.Widget() || p.gift.Widget()->isAncestorOf(atGift)) << "the quick bar covers it";
}

TEST_F(ChannelWindowTest, VoiceControlsStartDisabledWithTheStoredVolumesCapped) {
  // The speaker is capped at 100 and the microphone at 30, and a missing value shows as 1. Read as
  // signed numbers, 0xFFFFFFFF and 0x80000000 would be negative and slip under both caps, so their
  // row holds the comparison to unsigned values.
  struct Case {
    std::optional<DWORD> speaker, microphone;
    int shownSpeaker, shownMicrophone;
  } cases[] = {
      {50, 20, 50, 20},
      {101, 31, 100, 30},
      {0xFFFFFFFF, 0x80000000, 100, 30},  // compared unsigned
      {std::nullopt, std::nullopt, 1, 1},
  };
  for (const Case& t : cases) {
    // The stored volumes have to be set before open(), since the sliders take them over while the
    // window is being opened. Each row therefore needs a new window.
    testing_ui::SessionState().speakerSize = t.speaker;
    testing_ui::SessionState().microphoneSize = t.microphone;
    CChannelDlg& dlg = open();
    EXPECT_EQ(dlg.SpeakerVolume().GetPos(), t.shownSpeaker);
    EXPECT_EQ(dlg.MicrophoneVolume().GetPos(), t.shownMicrophone);
    EXPECT_EQ(dlg.SpeakerVolume().GetRangeMax(), 100);
    EXPECT_EQ(dlg.MicrophoneVolume().GetRangeMax(), 30);
    auto& p = dlg.GetParts();
    for (CWnd* control :
         std::initializer_list<CWnd*>{&p.speaker, &p.microphone, &p.record, &p.speakerVolume, &p.micVolume})
      EXPECT_FALSE(control->IsWindowEnabled()) << control->GetDlgCtrlID();
    EXPECT_FALSE(dlg.SpeakerVolume().IsEnabled());
  }
}

TEST_F(ChannelWindowTest, EnterAndCtrlEnterFollowTheSendModeAndEscapeNeverCloses) {
  open();
  // The two modes mirror each other: the combination that sends in one breaks the line in the
  // other. With sendByEnter FALSE, Ctrl+Enter sends and a plain Enter adds a line.
  struct Case {
    BOOL byEnter;
    Qt::KeyboardModifiers modifiers;
    bool sends;
  } cases[] = {
      {FALSE, Qt::NoModifier, false},
      {FALSE, Qt::ControlModifier, true},
      {TRUE, Qt::NoModifier, true},
      {TRUE, Qt::ControlModifier, false},
  };
  for (const Case& c : cases) {
    // The mode changes while the window is open, so the window has to look it up at each key press
    // and may not keep the value from its opening.
    testing_ui::ChatState().settings.sendByEnter = c.byEnter;
    input()->setPlainText(u"hi"_s);
    // With the cursor behind "hi", an Enter that doesn't send splits the text into exactly two
    // blocks.
    input()->moveCursor(QTextCursor::End);
    const int before = session->sends;
    QTest::keyClick(input(), Qt::Key_Return, c.modifiers);
    EXPECT_EQ(session->sends - before, c.sends ? 1 : 0) << c.byEnter << ' ' << int(c.modifiers);
    // The fake session leaves the text alone when it sends. One block therefore shows that the
    // sending key was consumed and did not also break the line.
    EXPECT_EQ(input()->document()->blockCount(), c.sends ? 1 : 2) << c.byEnter << ' ' << int(c.modifiers);
  }
  // Alt+S sends as well. The loop has left sendByEnter TRUE, and the count is taken as a
  // difference because the session has already counted the sends above.
  const int before = session->sends;
  QTest::keyClick(input(), Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(session->sends, before + 1);

  // A draft is left in the box so that Escape would have something to lose. Neither the session
  // nor the user may be asked, and the window has to stay visible.
  input()->setPlainText(u"draft"_s);
  QTest::keyClick(input(), Qt::Key_Escape);
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_EQ(session->closeQueries(), 0);
  EXPECT_TRUE(testing_ui::State().homedeck->boxes.empty());
}

TEST_F(ChannelWindowTest, EnterWhileTheTopicIsEditedEndsTheEditAndSendsNothing) {
  CChannelDlg& dlg = open();
  // In this mode a plain Enter sends from the input box, so only the focus in the topic edit can
  // account for the missing send.
  testing_ui::ChatState().settings.sendByEnter = TRUE;
  dlg.GetParts().topicEdit.ShowWindow(SW_SHOW);
  dlg.GetParts().topicEdit.SetFocus();
  QTest::keyClick(dlg.GetParts().topicEdit.Widget(), Qt::Key_Return);
  EXPECT_EQ(session->sends, 0);
  // Exactly one event also means that opening the window and showing the edit by hand report
  // nothing to the session. The Enter itself is reported like a mouse action elsewhere in the
  // header, which ends the edit.
  ASSERT_EQ(session->events.size(), 1u);
  EXPECT_EQ(session->events[0], std::pair(kChatEventHeaderMouse, talkpane::kHeaderMouseElsewhere));
}

TEST_F(ChannelWindowTest, OfflineSendShowsTheNoticeAndKeepsTheInput) {
  open();
  // The status drops only after the window is open, so it has to be checked at the moment of
  // sending.
  testing_login::StatusState().status->selfStatus = 0;
  input()->setPlainText(u"draft"_s);
  window->SendMessage(WM_COMMAND, MAKEWPARAM(talkpane::kChannelSendId, BN_CLICKED), 0);
  EXPECT_EQ(session->sends, 0);
  EXPECT_FALSE(view()->toPlainText().isEmpty());
  EXPECT_EQ(input()->toPlainText(), u"draft"_s);
}

// In class the close button asks first; the session's answer decides whether the window goes.
TEST_F(ChannelWindowTest, ClosingInClassAsksAndTheSessionMayKeepTheWindow) {
  // The box comes first and can end the matter: when it fails, the session isn't asked. Otherwise
  // the session decides, where FALSE under the close key keeps the window, and TRUE or no answer
  // lets it go.
  struct Case {
    bool inClass;
    HRESULT boxAnswer;
    std::optional<BOOL> sessionAnswer;
    bool asked;
    bool removed;
  } cases[] = {
      {false, S_OK, std::nullopt, false, true}, {true, E_FAIL, std::nullopt, true, false},
      {true, S_OK, std::nullopt, true, true},   {false, S_OK, FALSE, false, false},
      {false, S_OK, TRUE, false, true},
  };
  auto& homedeck = *testing_ui::State().homedeck;
  auto& removed = testing_ui::State().chatSessions->removed;
  for (const Case& c : cases) {
    open();
    // The records are cleared after open(), because opening also destroys the window of the
    // previous row. What they hold afterwards comes from this row's click alone.
    homedeck.boxes.clear();
    removed.clear();
    session->events.clear();
    panel.inClass = c.inClass;
    session->closeAnswer = c.sessionAnswer;
    // An answer given to the fake stays until it is cleared, so the failure from the second row
    // would otherwise reach the third one.
    if (FAILED(c.boxAnswer))
      homedeck.answers[u"ShowMessageBox"_s] = c.boxAnswer;
    else
      homedeck.answers.clear();
    window->SendMessage(WM_COMMAND, MAKEWPARAM(talkpane::kChannelCloseId, BN_CLICKED), 0);
    ASSERT_EQ(homedeck.boxes.size(), c.asked ? 1u : 0u) << c.inClass;
    if (c.asked) {
      EXPECT_EQ(homedeck.boxes[0].text, u"您在课堂中，真的要关闭吗？"_s);
    }
    // Only a refused box spares the session its question: the second row expects 0 queries, the
    // other rows expect 1.
    EXPECT_EQ(session->closeQueries(), c.asked && FAILED(c.boxAnswer) ? 0 : 1);
    ASSERT_EQ(removed.size(), c.removed ? 1u : 0u);
    if (c.removed) {
      // The window is taken out by the same pair of group and kind under which open() entered its
      // session.
      EXPECT_EQ(removed[0], std::pair(kGroup, kChatSessionGroup));
    }
  }
}

TEST_F(ChannelWindowTest, TheSplitterKeepsBothPanesAtLeastFortyPixels) {
  CChannelDlg& dlg = open();
  auto& p = dlg.GetParts();
  // The height is read from the layout frame and not from the window, because the drag works on
  // the frames.
  const auto inputHeight = [&p] {
    SIZE size;
    p.inputFrame.get_size(size);
    return size.cy;
  };
  const CRect row = talkpane::FrameRect(p.quickbarRow);
  // The quickbar row is the splitter's handle. The press lands 1 pixel below the row's upper edge
  // and 50 pixels from its left end.
  POINT press{row.left + 50, row.top + 1};
  POINT screen = press;
  dlg.ClientToScreen(&screen);
  // This message carries screen coordinates while the mouse moves below carry client coordinates,
  // hence the converted point here and the plain one there.
  dlg.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
  // The input box starts at 90 pixels. Moving up 30 gives 120, moving down 200 would give -110 and
  // stops at 40, and moving to the top edge grows the box until the view has 40 left.
  dlg.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(press.x, press.y - 30));
  EXPECT_EQ(inputHeight(), 120);
  dlg.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(press.x, press.y + 200));
  EXPECT_EQ(inputHeight(), 40);
  dlg.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(press.x, 0));
  EXPECT_EQ(talkpane::FrameRect(p.viewFrame).Height(), 40);
  dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(press.x, 0));
  // The height is noted after the release. The following move to y = 300 would change it if the
  // drag were still going on.
  const LONG settled = inputHeight();
  dlg.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(press.x, 300));
  EXPECT_EQ(inputHeight(), settled) << "the release ended the drag";
}

// Builds a pack with one text element and a fixed local time. The view turns the seconds back into
// local time, so the header reads 09:05:07 whatever the time zone of the machine.
ComPtr<IIMMsgPack> messageOf(const QString& text) {
  ComPtr<IIMMsgPack> pack;
  EXPECT_TRUE(MsgUtil::CreateMsgPack(pack.Put()));
  ComPtr<IIMMsgText> part;
  EXPECT_TRUE(SUCCEEDED(pack->AddElem(MSG_ELEM_TEXT, uuidof<IIMMsgText>(), reinterpret_cast<void**>(part.Put()))));
  (void)part->SetText(BStr(text).get());
  MsgUtil::SetMsgTime(pack.get(), QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)).toSecsSinceEpoch());
  return pack;
}

TEST_F(ChannelWindowTest, OwnMessagesAndPromptsAreWrittenIntoTheView) {
  CChannelDlg& dlg = open();
  // The calls go through the interface that the session sees, so the test covers the way real
  // messages and room events arrive.
  talkpane::IGroupWindow& asSession = dlg;
  asSession.ShowMessage(messageOf(u"buy at the open"_s).get(), u"Alice Wang(10001)"_s);
  const ComPtr<IBaseData> prompt = testing_ui::NewData();
  (void)prompt->SetStr(u"@CallbackResult_strFailPrompt", u"图片太大");
  asSession.OnRoomEvent(RoomEvent::kPrompt, kGroup, prompt.get());
  // The gift event carries the same data, prompt text included. A window that looked only at the
  // data and not at the event's kind would write the text twice.
  asSession.OnRoomEvent(RoomEvent::kGiftPresented, kGroup, prompt.get());
  const QStringList lines = view()->toPlainText().split(u'\n');
  // The message takes two lines, the sender with the time and then the text, and the prompt adds
  // at least one more.
  ASSERT_GE(lines.size(), 3) << view()->toPlainText().toStdString();
  EXPECT_EQ(lines[0], u"Alice Wang(10001) 09:05:07"_s);
  EXPECT_EQ(lines[1], u"buy at the open"_s);
  EXPECT_EQ(view()->toPlainText().count(u"图片太大"_s), 1) << "only the prompt event writes";
}

TEST_F(ChannelWindowTest, PickedFacesUpToFortyAreSystemFacesAboveThemPictures) {
  CChannelDlg& dlg = open();
  QTemporaryDir folder;
  const QString picture = folder.filePath(u"face.png"_s);
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::green);
  ASSERT_TRUE(image.save(picture));
  // The face's number travels in the first parameter and the picture's path in the second. 40 is
  // the last system face and needs no path. 41 is the first number that is taken as a picture.
  dlg.SendMessage(talkpane::kMsgFacePicked, 40, 0);
  // SendMessage returns only after the window has handled the message, so the pointer into the
  // local string stays valid for as long as it is needed.
  dlg.SendMessage(talkpane::kMsgFacePicked, 41, reinterpret_cast<LPARAM>(picture.utf16()));
  // An embedded object appears in the plain text as one replacement character, so counting these
  // characters counts the objects.
  EXPECT_EQ(input()->toPlainText().count(QChar::ObjectReplacementCharacter), 2);
  IRichOleObject* first = dlg.InputBox()->ObjectAt(0);
  IRichOleObject* second = dlg.InputBox()->ObjectAt(1);
  ASSERT_TRUE(first && second);
  ComPtr<IRichSysFace> face;
  ComPtr<IRichPicObj> pictureObject;
  // Both objects look the same in the text, so the interface each one answers to tells a system
  // face from a picture.
  ASSERT_TRUE(SUCCEEDED(first->QueryInterface(uuidof<IRichSysFace>(), reinterpret_cast<void**>(face.Put()))));
  LONG index = 0;
  (void)face->GetFaceIndex(&index);
  EXPECT_EQ(index, 40);
  EXPECT_TRUE(SUCCEEDED(second->QueryInterface(uuidof<IRichPicObj>(), reinterpret_cast<void**>(pictureObject.Put()))));
}

TEST_F(ChannelWindowTest, TitleAndTopicFillTheHeader) {
  CChannelDlg& dlg = open();
  dlg.SetTitleAndTopic(u"Morning Market(50001)"_s, u"open at 9:30"_s);
  EXPECT_EQ(dlg.GetWindowText(), u"Morning Market(50001)"_s);
  // The whole title, number included, also serves as the group's name. The topic line gets " - "
  // in front of the topic.
  EXPECT_EQ(dlg.GroupName(), u"Morning Market(50001)"_s);
  EXPECT_EQ(dlg.TopicLine(), u" - open at 9:30"_s);
  dlg.SetTitleAndTopic(u"Morning Market(50001)"_s, QString());
  EXPECT_EQ(dlg.TopicLine(), u" - open at 9:30"_s) << "an empty topic leaves the line";
}

TEST_F(ChannelWindowTest, TheMinimumSizeHoldsOnlyWhileThePanelHoldsAPage) {
  CChannelDlg& dlg = open();
  // The panel is asked each time the minimum is needed. With no page the width is 0, and as soon
  // as the panel reports a page the answer is 745 x 460, without reopening the window.
  EXPECT_EQ(dlg.MinTrackSize().cx, 0);
  panel.pages = 1;
  EXPECT_EQ(dlg.MinTrackSize().cx, 745);
  EXPECT_EQ(dlg.MinTrackSize().cy, 460);
  dlg.MoveWindow(0, 0, 600, 400);
  // The move to 600 x 400 hands the limit on to the widget itself, which then holds the window to
  // it.
  EXPECT_EQ(dlg.Widget()->minimumWidth(), 745);
  EXPECT_EQ(dlg.Widget()->minimumHeight(), 460);
}

// The session places the window at 580 x 550; once its side bar holds a page the window is held
// to the minimum, as the window system holds a resizable window to its minimum tracking size.
TEST_F(ChannelWindowTest, AWindowPlacedSmallerGrowsToTheMinimumWhenItsSideBarOpensAPage) {
  CChannelDlg& dlg = open();
  dlg.MoveWindow(0, 0, 580, 550);
  // The page count is raised first, because ShowSidePage applies the minimum that holds at that
  // moment. The width grows from 580 to 745, while the height of 550 already exceeds 460 and
  // stays.
  panel.pages = 1;
  dlg.ShowSidePage(talkpane::kGroupMemberPage);
  EXPECT_EQ(dlg.Widget()->width(), 745);
  EXPECT_EQ(dlg.Widget()->height(), 550);
}

// A side page the session opens shows a hidden right panel again; a panel without its side bar
// asks the session for one first.
TEST_F(ChannelWindowTest, ASidePageShowsAHiddenPanelAndAPanelWithoutSideBarAsksTheSession) {
  // The third row is the only one without a side bar and the only one that sends control event
  // 2005. A hidden panel that has its side bar is shown again without asking the session.
  struct Case {
    bool hidden;
    bool sideBar;
    std::vector<DWORD> asked;
  };
  const Case cases[] = {{false, true, {}}, {true, true, {}}, {true, false, {2005}}};
  for (const Case& c : cases) {
    CChannelDlg& dlg = open();
    // The session and the panel are shared by all rows, so their records are cleared once the new
    // window is open.
    session->controlEvents.clear();
    panel.shownPages.clear();
    panel.sideBar = c.sideBar;
    if (c.hidden) dlg.TogglePanel();
    ASSERT_EQ(dlg.GetParts().panelShown, !c.hidden);
    dlg.ShowSidePage(talkpane::kLectureMemberPage);
    EXPECT_TRUE(dlg.GetParts().panelShown) << c.hidden << c.sideBar;
    EXPECT_EQ(session->controlEvents, c.asked) << c.hidden << c.sideBar;
    // The page is passed on exactly once in each row, even in the third, where the fake still
    // reports no side bar after the request.
    EXPECT_EQ(panel.shownPages, std::vector<UINT>{talkpane::kLectureMemberPage});
  }
}

// The quickbar's tools work on the input box; the picture dialog matches every kind it names.
TEST_F(ChannelWindowTest, QuickBarToolsWorkOnTheInputBox) {
  CChannelDlg& dlg = open();
  testing_ui::FakeDialogs dialogs;
  QTemporaryDir folder;
  // The file ends in .jpeg and not in the shorter .jpg, since the longer ending is the one the
  // dialog's filter has to include.
  const QString picture = folder.filePath(u"chart.jpeg"_s);
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture, "JPEG"));
  dialogs.openAnswer = {picture};
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), 0);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  // The filter alternates descriptions and patterns, separated by bars. Section 1 holds the
  // patterns of the first kind, which are separated by semicolons among themselves.
  const QString patterns = dialogs.requests[0].filter.section(u'|', 1, 1);
  EXPECT_TRUE(patterns.split(u';').contains(u"*.jpeg"_s)) << patterns.toStdString();
  EXPECT_EQ(input()->toPlainText().count(QChar::ObjectReplacementCharacter), 1);

  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  // The font picked in the dialog has to reach two places: the stored settings, with a single
  // write, and the default format of the input box.
  dialogs.fontAnswer = bold;
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0);
  EXPECT_EQ(testing_ui::ChatState().settings.charFormatWrites, 1);
  EXPECT_EQ(dlg.InputBox()->GetDefaultCharFormat().fontWeight(), QFont::Bold);
}

// The stock popup of a link in the view opens half a second after the hover; the own message
// cancels a pending one.
TEST_F(ChannelWindowTest, StockLinksOpenTheirPopupAndAnOwnMessageCancelsIt) {
  constexpr DWORD kStock = 417;  // the stock's index, unlike its code
  constexpr QPoint kPointer{300, 260};
  CChannelDlg& dlg = open();
  testing_ui::ChatState().stocks[kStock] = {1, u"600036"_s, u"招商银行"_s};
  testing_ui::ChatState().quotes[kStock] = {4500, 450, 190};
  // The window now covers 200 to 780 across and 150 to 700 down, so the pointer at (300, 260) lies
  // inside it while the popup waits to open.
  dlg.MoveWindow(200, 150, 580, 550);
  ComPtr<IBaseArray> codes = testing_ui::NewArray();
  ComPtr<IBaseData> code = testing_ui::NewData();
  (void)code->SetDword(u"dwStockPos", 0);
  (void)code->SetStr(u"bsStockCode", u"600036");
  (void)code->SetDword(u"dwStockIndex", kStock);
  (void)codes->AddData(code.get());
  // The list ties the text at position 0 to the stock's index. It has to be in place before the
  // text is inserted, because the links are made from it during the insertion.
  testing_ui::State().chatSessions->stockCodes = codes;
  dlg.InsertTextWithStockLinks(u"600036"_s, CHARFORMATW{});
  QCursor::setPos(kPointer);
  // Plays the hover by handing the view the notice for its first link, so no real mouse movement
  // is needed. The link's range is read anew for each call.
  const auto hover = [&dlg] {
    const tagRichLink& link = dlg.MessageView()->Links().at(0);
    ENLINK notify{};
    notify.msg = WM_SETCURSOR;
    notify.chrg = {link.start, link.end};
    dlg.MessageView()->OnLinkNotify(notify);
  };
  // The popup may not exist yet or may have no window, and both count as not shown.
  const auto shown = [&dlg] {
    CChatStockInfoDlg* popup = dlg.GetParts().stockPopup.Popup();
    return popup && popup->m_hWnd && popup->IsWindowVisible();
  };
  hover();
  clock->advance(300);
  // The message comes 300 ms into the wait. Advancing 1000 ms more goes well past the half second,
  // so a popup that was still pending would have opened by then.
  dlg.ShowMessageWithHeader(messageOf(u"sold"_s).get(), u"Alice Wang(10001)"_s);
  clock->advance(1000);
  EXPECT_FALSE(shown());
  hover();
  // 499 ms show nothing and one more opens the popup, which pins the delay to 500 ms. It also
  // shows that the cancelled hover doesn't block a later one.
  clock->advance(499);
  EXPECT_FALSE(shown());
  clock->advance(1);
  ASSERT_TRUE(shown());
  CChatStockInfoDlg* popup = dlg.GetParts().stockPopup.Popup();
  popup->EnsureQuote();
  EXPECT_EQ(popup->NameText(), u"招商银行"_s) << "the hovered stock";
}

// The boxes' menus offer the items of their box; a chosen item acts on the box of its menu.
TEST_F(ChannelWindowTest, TheBoxesMenusActOnTheirBox) {
  CChannelDlg& dlg = open();
  // The choice is set before the message is sent, because the menu opens and is answered while
  // SendMessage is still running.
  menus.choice = 18999;  // clear, offered by the view's menu only
  view()->setPlainText(u"old talk"_s);
  dlg.SendMessage(talkpane::kMsgViewMenu, 0, 0);
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{18996, 18998, 18999}));
  EXPECT_TRUE(view()->toPlainText().isEmpty());

  // The setting starts as TRUE, so the menu shows item 19001 checked, and choosing it writes the
  // opposite value, FALSE, exactly once.
  testing_ui::ChatState().settings.faceCfg = TRUE;
  menus.choice = 19001;
  dlg.SendMessage(talkpane::kMsgInputMenu, 0, 0);
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{18995, 18996, 18997, 18998, 19000, 19001}));
  EXPECT_TRUE(menus.find(19001)->state & MF_CHECKED);
  EXPECT_EQ(testing_ui::ChatState().settings.faceCfgWrites, std::vector<BOOL>{FALSE});
}

// The capture button's tip names the "Camera" hot key with every modifier held.
TEST_F(ChannelWindowTest, TheCameraHotKeyNamesTheCaptureButtonsTip) {
  CChannelDlg& dlg = open();
  CInputQuickBar& bar = *dlg.GetParts().quickBar;
  // The button is looked up by its command at each call, so the tip is read as it stands after the
  // last notice.
  const auto tip = [&bar] { return bar.GetButton(bar.CommandToIndex(1003))->strTip; };
  // The notice goes to every registered sink, the way the hot key service would send it. Modifier
  // value 3 stands for Ctrl and Shift together.
  for (IHotKeySink* sink : CVecSink<IHotKeySink>()) (void)sink->OnHotKeyChanged(BStr(u"Camera"_s).get(), FALSE, 3, 'A');
  EXPECT_EQ(tip(), u"Ctrl+Shift+A"_s);
  for (IHotKeySink* sink : CVecSink<IHotKeySink>()) (void)sink->OnHotKeyChanged(BStr(u"Chat"_s).get(), FALSE, 2, 'B');
  EXPECT_EQ(tip(), u"Ctrl+Shift+A"_s) << "another hot key leaves the tip";
}

// The window makes its right panel and docks it at the right edge, below the header.
TEST_F(ChannelWindowTest, TheRightPanelIsDockedAtTheRightEdge) {
  CChannelDlg& dlg = open();
  CChannelRightDlg* right = dlg.RightPanel();
  ASSERT_NE(right, nullptr);
  EXPECT_TRUE(right->IsWindowEnabled()) << "the panel itself stays usable";
  EXPECT_FALSE(right->Button(lecture::kModeButtonId).IsWindowEnabled()) << "the mode button waits for a room";
  const CRect c = client();
  const CRect docked = childRect(*right);
  // One pixel stays free at the right and at the bottom. With the panel's 260 pixels that makes
  // the 261 by which the message view grows when the panel is hidden.
  EXPECT_EQ(docked.right, c.right - 1);
  EXPECT_EQ(docked.Width(), 260);
  EXPECT_EQ(docked.top, talkpane::kChannelHeaderHeight);
  EXPECT_EQ(docked.bottom, c.bottom - 1);

  // The toggle strip's button hides the panel and gives its room to the message view.
  const LONG viewRight = childRect(*dlg.MessageView()).right;
  dlg.SendMessage(WM_COMMAND, talkpane::kChannelPanelToggleId, 0);
  EXPECT_FALSE(right->IsWindowVisible());
  EXPECT_EQ(childRect(*dlg.MessageView()).right, viewRight + 261);
  dlg.SendMessage(WM_COMMAND, talkpane::kChannelPanelToggleId, 0);
  EXPECT_TRUE(right->IsWindowVisible());
  EXPECT_EQ(childRect(*dlg.MessageView()).right, viewRight);
}

// The session's member page opens the room tree inside the right panel's side bar.
TEST_F(ChannelWindowTest, TheMemberPageOpensTheRoomTreeInThePanel) {
  CChannelDlg& dlg = open();
  CChannelRightDlg* right = dlg.RightPanel();
  ASSERT_NE(right, nullptr);
  // The group's member page is opened first, so the lecture's page has to replace one that is
  // already showing.
  right->ShowPage(talkpane::kGroupMemberPage);
  right->ShowPage(talkpane::kLectureMemberPage);
  CRoomTreeWnd* tree = right->RoomTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(tree->Widget()->isVisible());
  EXPECT_TRUE(dlg.Widget()->isAncestorOf(tree->Widget()));
}

// Restoring the minimised window from the desktop (its task bar) gives the side bar's visible
// file page its delayed relayout.
TEST_F(ChannelWindowTest, RestoringTheWindowRelaysTheSideBarsFilePage) {
  constexpr UINT_PTR kFilePageRelayoutTimer = 32770;
  CChannelDlg& dlg = open();
  CChatSideBar* bar = dlg.RightPanel() ? dlg.RightPanel()->SideBar() : nullptr;
  ASSERT_NE(bar, nullptr);
  // The page is opened before the window is minimised, because only a visible file page gets the
  // relayout.
  bar->OpenPage(talkpane::kSidePageFiles);
  CWnd* files = bar->Page(talkpane::kSidePageFiles);
  ASSERT_NE(files, nullptr);
  ASSERT_TRUE(files->IsWindowVisible());
  dlg.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  // The window system may report a changed window state later, so the test runs the event loop
  // until the change has arrived, here and after the restore.
  ASSERT_TRUE(testing_support::runUntil([&] { return dlg.IsIconic(); }));
  // No relayout is pending while the window is minimised, so the timer found at the end was
  // started by the restore.
  EXPECT_FALSE(clock->IsRunning(files, kFilePageRelayoutTimer));
  // The state is changed on the native window and not by a command to the dialog, because a
  // restore from the task bar doesn't pass through the dialog's own commands either.
  dlg.Widget()->windowHandle()->setWindowStates(Qt::WindowNoState);
  ASSERT_TRUE(testing_support::runUntil([&] { return !dlg.IsIconic(); }));
  EXPECT_TRUE(clock->IsRunning(files, kFilePageRelayoutTimer));
}

// The teaching bar takes a row above the message view.
TEST_F(ChannelWindowTest, TheTeachingBarSitsAboveTheMessageView) {
  CChannelDlg& dlg = open();
  ASSERT_NE(dlg.TeachingBar(), nullptr);
  ASSERT_NE(dlg.TeachingBar()->m_hWnd, nullptr);
  const CRect barRect = childRect(*dlg.TeachingBar());
  const CRect view = childRect(*dlg.MessageView());
  EXPECT_EQ(barRect.top, talkpane::kChannelHeaderHeight + 1);
  EXPECT_EQ(barRect.Height(), 33);
  // The view begins 33 pixels below the header, the same place the layout test expects, while the
  // bar itself starts 1 pixel below the header.
  EXPECT_EQ(view.top, barRect.top - 1 + 33);
  EXPECT_EQ(barRect.right, view.right);
}

// A capture finished elsewhere lands in the input box of the window the user is in, and only
// when it was completed.
TEST_F(ChannelWindowTest, AFinishedCaptureIsPastedIntoTheActiveWindow) {
  open();
  QImage shot(16, 16, QImage::Format_RGB32);
  shot.fill(Qt::yellow);
  // The picture travels by the clipboard and the notice carries only a flag: 0 for a completed
  // capture, any other value such as 1 for none. The image is already there at the cancelled
  // notice, so only the flag holds it back.
  QGuiApplication::clipboard()->setImage(shot);
  const auto captured = [](LONG flag) {
    for (ICameraSink* sink : CVecSink<ICameraSink>()) (void)sink->OnCaptureDone(flag);
  };
  captured(1);
  EXPECT_EQ(input()->toPlainText().count(QChar::ObjectReplacementCharacter), 0) << "a cancelled capture";
  captured(0);
  EXPECT_EQ(input()->toPlainText().count(QChar::ObjectReplacementCharacter), 1);
}

// The window attending a lecture gives up the application's classroom when it closes.
TEST_F(ChannelWindowTest, ClosingTheLectureHoldersWindowClearsTheClassroom) {
  auto& homedeck = *testing_ui::State().homedeck;
  CChannelDlg& dlg = open();
  // Only the address matters, as a value that can be told from null. It is compared and never read
  // through.
  int marker = 0;
  (void)homedeck.SetActiveClassroom(&marker);
  dlg.OnBnClickedButtonClose();
  EXPECT_EQ(homedeck.GetActiveClassroom(), &marker) << "a window outside a lecture leaves it";
  // This destroys the first window, so the test goes on through the fixture's pointer and no
  // longer uses dlg.
  open().SetLectureHolder(true);
  window->OnBnClickedButtonClose();
  EXPECT_EQ(homedeck.GetActiveClassroom(), nullptr);
}

// The send button's tip follows the send mode; a failed write of the mode keeps it.
TEST_F(ChannelWindowTest, TheSendButtonsTipFollowsTheSendMode) {
  // Both texts are stored before the window opens, so that it finds them when it sets the tip for
  // the first time.
  auto texts = testing_ui::NewData();
  (void)texts->SetStr(u"SendBtnTip1", u"Ctrl+Enter sends");
  (void)texts->SetStr(u"SendBtnTip2", u"Enter sends");
  (void)BaseConfig::SetConfigData(u"platform"_s, texts.get(), 0);
  auto& settings = testing_ui::ChatState().settings;
  settings.sendByEnter = TRUE;
  CChannelDlg& dlg = open();
  CButtonEx& send = dlg.GetParts().send;
  const auto tip = [&send] { return send.GetToolTipCtrl().TipTextAt(&send, POINT{5, 5}); };
  EXPECT_EQ(tip(), u"Enter sends"_s);
  // Command 10001 selects sending by Ctrl+Enter, so FALSE is written and the tip changes. Command
  // 10000 would switch back to Enter.
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(10001, 0), 0);
  EXPECT_EQ(tip(), u"Ctrl+Enter sends"_s);
  EXPECT_EQ(settings.sendModeWrites, std::vector<BOOL>{FALSE});
  // With the write failing, the tip has to keep matching the mode that is really stored.
  settings.writeAnswer = E_FAIL;
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(10000, 0), 0);
  EXPECT_EQ(tip(), u"Ctrl+Enter sends"_s) << "a failed write changes nothing";
}

}  // namespace
