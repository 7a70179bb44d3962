// The chat window's input: keys by send mode, Escape, sending while offline, own messages and
// stock-code links in the message view, stored messages put into the input box, the stock
// popup's timers, the input box's context menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include "chat_window_support.h"
#include "interfaces/chat_session.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "kernel/messages/msg_util.h"
#include "shared/base_data.h"
#include "stocktip/chat_stock_info_dlg.h"
#include "storage/file_view.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "talkpane/messageview/rich_objects.h"
#include "testing/core/linked_module.h"
#include "testing/login/login_fakes.h"
#include "testing/manual_clock.h"
#include "testing/stubs/chat_session_stubs.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/recording_opener.h"
#include "testing/ui/scripted_menus.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "window/chat_dlg.h"
#include "window/chat_dlg_parts.h"

using namespace Qt::StringLiterals;
using namespace chat_window_testing;
using talkpane::kMsgInputMenu;
using talkpane::kMsgViewMenu;
using testing_ui::RecordingOpener;

namespace {

// Drives a CChatDlg through key presses, window messages and timers and checks what reaches the
// fakes around it. ChatInputTest registers a CountingSession as the open session of kPeer before
// it creates the window, so sends, events and notices land in that object, while settings, message
// boxes and stored records sit in shared testing state. StockPopupTest adds one stock link to that
// set-up and then steps the manual clock and the cursor. Messages come from messageOf and stock
// entries from stockCode.
class CountingSession final : public ComObject<CountingSession, SingleThreadCount, testing_stubs::ChatSessionStub> {
 public:
  int sends = 0;
  std::vector<int> events;
  HRESULT SendInput() override {
    ++sends;
    return S_OK;
  }
  HRESULT OnWindowEvent(int event, IBaseData*) override {
    events.push_back(event);
    return S_OK;
  }
  // Kept after the call returns, so that a test can read the fields of a notice later.
  std::vector<ComPtr<IBaseData>> notices;
  HRESULT OnNotify(IBaseData* data) override {
    notices.emplace_back(data);
    return S_OK;
  }

 private:
  // Private, so a test can neither put the session on the stack nor delete it; it is held through
  // the ComPtr that Make() returns.
  ~CountingSession() = default;
};

// The window's fakes with a message history and the system faces.
std::vector<testing_core::CoreComponent> componentsWithHistoryAndFaces() {
  // Starts from the shared set and appends to a copy, so other tests that use
  // ChatWindowComponents() are not affected.
  auto components = ChatWindowComponents();
  components.push_back(
      {u"History"_s, testing_login::CLSID_FakeMsgStorage, u"libzv_login_fakes.so"_s, {uuidof<IMsgStorage>()}});
  components.push_back({u"Faces"_s, CLSID_CSysFaceDraw, testing_core::kLinkedModule, {uuidof<ISysFaceDraw>()}});
  return components;
}

// Builds one entry of the array that the fake session manager hands out as the codes found in a
// text. The position is the offset of the code in that text, the code is what the link shows and
// the index is what the link is keyed by. In "buy 600000 and 000001 now" the first code has
// position 4 and the second 15.
ComPtr<IBaseData> stockCode(DWORD position, const QString& code, DWORD index) {
  ComPtr<IBaseData> entry;
  EXPECT_TRUE(BaseData::CreateData(entry.Put()));
  (void)entry->SetDword(u"dwStockPos", position);
  (void)entry->SetStr(u"bsStockCode", BaseData::Wide(code));
  (void)entry->SetDword(u"dwStockIndex", index);
  return entry;
}

// A message of a text and pictures, sent at 09:05:07 on 4 March 2026.
ComPtr<IIMMsgPack> messageOf(const QString& text, const QStringList& pictures) {
  ComPtr<IIMMsgPack> pack;
  EXPECT_TRUE(MsgUtil::CreateMsgPack(pack.Put()));
  ComPtr<IIMMsgText> part;
  // AddElem creates the element inside the pack and returns it through a void pointer, so the text
  // is filled in afterwards through the returned interface.
  EXPECT_TRUE(SUCCEEDED(pack->AddElem(MSG_ELEM_TEXT, uuidof<IIMMsgText>(), reinterpret_cast<void**>(part.Put()))));
  (void)part->SetText(BStr(text).get());
  // Pictures follow the text in list order. The paths are not checked here, so a test can name a
  // file that does not exist.
  for (const QString& path : pictures) {
    ComPtr<IIMMsgImage> picture;
    EXPECT_TRUE(
        SUCCEEDED(pack->AddElem(MSG_ELEM_IMAGE, uuidof<IIMMsgImage>(), reinterpret_cast<void**>(picture.Put()))));
    (void)picture->SetPath(BStr(path).get());
  }
  // The QDateTime is in local time and is stored as seconds since the epoch. The tests can
  // therefore expect 09:05:07 whatever time zone the machine is in.
  MsgUtil::SetMsgTime(pack.get(), QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)).toSecsSinceEpoch());
  return pack;
}

class ChatInputTest : public ::testing::Test {
 protected:
  // The stored messages hold objects of the core's modules.
  ~ChatInputTest() override { testing_login::HistoryState().records.clear(); }
  void SetUp() override {
    // 1 is the online state for these tests; the offline test sets 0 after this.
    testing_login::StatusState().status->selfStatus = 1;
    // Registered under peer and kind before the window exists, with the same pair that Init gets
    // below. Registered under another pair, the session would not be the one for this chat.
    testing_ui::State().chatSessions->open[{kPeer, kChatSessionBuddy}] = ComPtr<IChatSession>(session.get());
    ASSERT_TRUE(window.Create(talkpane::kChatDlgTemplate, nullptr));
    window.Init(kChatSessionBuddy, kPeer);
    window.MoveWindow(0, 0, 700, 560);
    window.ShowWindow(SW_SHOW);
    // Focus takes effect only within the active window, so activation comes before setFocus.
    QApplication::setActiveWindow(window.Widget());
    input()->setFocus();
  }
  QTextEdit* input() { return window.InputBox()->GetTextEdit(); }
  QTextEdit* view() { return window.MessageView()->GetTextEdit(); }

  // The clock is built first and the window last, so timers start on the manual clock and the
  // window is destroyed while the core, session and menus still exist. Keep the window at the end
  // when adding members.
  testing_support::ScopedManualClock clock;
  testing_ui::UiCore core{10000,
                          {.extra = componentsWithHistoryAndFaces(),
                           .objects = {{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}}}};
  ComPtr<CountingSession> session = CountingSession::Make();
  testing_ui::ScriptedMenus menus;
  CChatDlg window;
};

// With sendByEnter off Ctrl+Enter sends and Enter breaks the line; with it on the two swap. The
// mode changes between key presses on one open window, so the window has to follow the setting as
// it is at that moment.
TEST_F(ChatInputTest, EnterAndCtrlEnterFollowTheSendMode) {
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
    testing_ui::ChatState().settings.sendByEnter = c.byEnter;
    input()->setPlainText(u"hi"_s);
    input()->moveCursor(QTextCursor::End);
    // The session counts over all cases, so each case compares with the count before its own key.
    const int before = session->sends;
    QTest::keyClick(input(), Qt::Key_Return, c.modifiers);
    EXPECT_EQ(session->sends - before, c.sends ? 1 : 0) << c.byEnter << ' ' << int(c.modifiers);
    // A key that does not send starts a new line.
    EXPECT_EQ(input()->document()->blockCount(), c.sends ? 1 : 2) << c.byEnter << ' ' << int(c.modifiers);
  }
  // The last case left sendByEnter on; Alt+S sends although it is not an Enter key at all.
  const int before = session->sends;
  QTest::keyClick(input(), Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(session->sends, before + 1);
}

TEST_F(ChatInputTest, EscapeAsksOnlyWithTextAndClosesOnlyWhenConfirmed) {
  auto& homedeck = *testing_ui::State().homedeck;
  QTest::keyClick(input(), Qt::Key_Escape);
  EXPECT_TRUE(homedeck.boxes.empty());
  EXPECT_FALSE(window.IsWindowVisible()) << "an empty box hides the window";
  EXPECT_TRUE(testing_ui::State().chatSessions->removed.empty());

  window.ShowWindow(SW_SHOW);
  input()->setPlainText(u"draft"_s);
  // A failing ShowMessageBox stands for a question that was not confirmed: the window stays and
  // the chat is not removed.
  homedeck.answers[u"ShowMessageBox"_s] = E_FAIL;
  QTest::keyClick(input(), Qt::Key_Escape);
  // Fatal, because the next line reads the first box.
  ASSERT_EQ(homedeck.boxes.size(), 1u);
  EXPECT_EQ(homedeck.boxes[0].kind, 2u);
  EXPECT_TRUE(window.IsWindowVisible());
  EXPECT_TRUE(testing_ui::State().chatSessions->removed.empty());

  // Without a scripted failure the question counts as confirmed, and the same key now removes the
  // chat.
  homedeck.answers.clear();
  QTest::keyClick(input(), Qt::Key_Escape);
  EXPECT_EQ(testing_ui::State().chatSessions->removed.size(), 1u);
}

TEST_F(ChatInputTest, OfflineSendShowsTheNoticeAndSendsNothing) {
  // SetUp opened the window while online, so a status read only at Init would miss this change and
  // still send.
  testing_login::StatusState().status->selfStatus = 0;
  window.Send();
  EXPECT_EQ(session->sends, 0);
  EXPECT_FALSE(view()->toPlainText().isEmpty());
}

// The links show the codes and are keyed by the stocks' indexes, which the tip and the quote
// page look the stocks up by.
TEST_F(ChatInputTest, StockCodesBecomeLinksAndTheTextAroundThemIsAppendedOnce) {
  // Each tuple holds position, code and index, in the order stockCode takes them.
  struct Case {
    QString text;
    std::vector<std::tuple<DWORD, QString, DWORD>> codes;
  } cases[] = {
      {u"600000 rises"_s, {{0, u"600000"_s, 11}}},
      {u"buy 600000 and 000001 now"_s, {{4, u"600000"_s, 11}, {15, u"000001"_s, 2}}},
      {u"sell 600036"_s, {{5, u"600036"_s, 417}}},
      {u"no codes"_s, {}},
  };
  CHARFORMATW format;
  for (const Case& c : cases) {
    // The text and the link list are cleared separately. Links left from the case before would be
    // counted again, and their offsets would point into a text that is gone.
    view()->clear();
    window.MessageView()->Links().clear();
    ComPtr<IBaseArray> codes;
    ASSERT_TRUE(BaseData::CreateArray(codes.Put()));
    for (const auto& [position, code, index] : c.codes) (void)codes->AddData(stockCode(position, code, index).get());
    // A text without codes gets a null array rather than an empty one, so the window has to cope
    // with null here.
    testing_ui::State().chatSessions->stockCodes = c.codes.empty() ? ComPtr<IBaseArray>() : codes;
    window.AppendTextWithStockCodes(c.text, format);
    EXPECT_EQ(view()->toPlainText(), c.text) << c.text.toStdString();
    QStringList shown, keys, expectedShown, expectedKeys;
    for (const tagRichLink& link : window.MessageView()->Links()) {
      // The offsets count from the start of the view, which was just cleared, so they can be
      // applied to the case's text. For "sell 600036" the link starts at 5 and ends at 11, and
      // mid(5, 6) gives the code.
      shown << c.text.mid(link.start, link.end - link.start);
      QString key;
      (void)BaseData::GetStr(link.data.get(), u"key", key);
      keys << key;
    }
    for (const auto& [position, code, index] : c.codes) {
      expectedShown << code;
      expectedKeys << QString::number(index);
    }
    // The lists are compared in order, so the links must come in the order of the codes and none
    // may be missing or doubled.
    EXPECT_EQ(shown, expectedShown) << c.text.toStdString();
    EXPECT_EQ(keys, expectedKeys) << c.text.toStdString();
  }
}

// A file link as the view hands it to the menu.
class FileLink final : public ComObject<FileLink, SingleThreadCount, IRichFileLink> {
 public:
  explicit FileLink(QString path) : m_path(std::move(path)) {}
  HRESULT SetFile(BSTR) override { return S_OK; }
  // Detach gives up the string, so the caller owns it and has to free it.
  HRESULT GetFile(BSTR* path) override {
    *path = BStr(m_path).Detach();
    return S_OK;
  }

 private:
  ~FileLink() = default;
  QString m_path;
};

TEST_F(ChatInputTest, InputMenuGreysWhatCannotApplyAndSwitchesFaceShortcuts) {
  testing_ui::ChatState().settings.faceCfg = TRUE;
  // The scripted menu picks 19001, the face shortcut switch, as soon as the menu opens. The
  // settings start with the shortcuts on, so the choice writes FALSE.
  menus.choice = 19001;
  window.SendMessage(kMsgInputMenu, 0, 0);
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{18995, 18996, 18997, 18998, 19000, 19001}));
  EXPECT_TRUE(menus.find(18995)->state & MF_GRAYED) << "nothing selected";
  EXPECT_TRUE(menus.find(18996)->state & MF_GRAYED);
  EXPECT_TRUE(menus.find(18998)->state & MF_GRAYED) << "empty input";
  EXPECT_TRUE(menus.find(19001)->state & MF_CHECKED);
  EXPECT_EQ(testing_ui::ChatState().settings.faceCfgWrites, std::vector<BOOL>{FALSE});

  // With text present and selected, the items that were grey for lack of either become available.
  input()->setPlainText(u"some text"_s);
  input()->selectAll();
  // 0 picks nothing, so this second menu is only looked at.
  menus.choice = 0;
  window.SendMessage(kMsgInputMenu, 0, 0);
  EXPECT_FALSE(menus.find(18995)->state & MF_GRAYED);
  EXPECT_FALSE(menus.find(18998)->state & MF_GRAYED);
  // The choice made in the first menu switched the setting off, so the check mark is gone.
  EXPECT_FALSE(menus.find(19001)->state & MF_CHECKED);
}

TEST_F(ChatInputTest, FileLinksOpenThroughTheFileOpener) {
  RecordingOpener opener;
  const auto link = FileLink::Make(u"/tmp/in/report.pdf"_s);
  // The LPARAM carries no type, so the object is first turned into an IUnknown pointer and not
  // passed as the address of the FileLink class.
  IUnknown* object = static_cast<IRichFileLink*>(link.get());
  // 19010 opens the file and 19011, chosen below, shows it in its folder; both take the path from
  // the link object.
  menus.choice = 19010;
  window.SendMessage(kMsgViewMenu, 1, reinterpret_cast<LPARAM>(object));
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{19010, 19011}));
  menus.choice = 19011;
  window.SendMessage(kMsgViewMenu, 1, reinterpret_cast<LPARAM>(object));
  // A view menu without an object offers copy, select all and clear.
  menus.choice = 0;
  window.SendMessage(kMsgViewMenu, 0, 0);
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{18996, 18998, 18999}));
  // Two calls for three menus: the one without an object did not reach the opener.
  EXPECT_EQ(opener.calls, (std::vector<QString>{u"open /tmp/in/report.pdf"_s, u"show /tmp/in/report.pdf"_s}));

  testing_ui::ChatState().settings.recvFilePath = u"/tmp/received"_s;
  // This command opens the folder for received files, with the path taken from the settings set
  // just above.
  window.SendMessage(WM_COMMAND, MAKEWPARAM(33295, 0), 0);
  EXPECT_EQ(opener.calls.back(), u"folder /tmp/received"_s);
}

TEST_F(ChatInputTest, OwnMessageShowsTheSenderLineThenItsParts) {
  // A pasted picture is named under "OSRoot:", as the input box keeps it.
  QTemporaryDir folder;
  const QString picture = folder.filePath(u"pasted.jpg"_s);
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(picture));
  // The result is kept so that the view is deleted below only if this test created it.
  const bool rootView = StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, {}, u"OSRoot:"_s, 0, 0);
  // The missing picture comes first, so the pasted one shows up only if a missing file is skipped
  // and does not end the loop over the parts.
  const ComPtr<IIMMsgPack> pack = messageOf(u"buy now"_s, {u"/nonexistent/picture.png"_s, u"OSRoot:"_s + picture});
  window.AppendSentMessage(pack.get(), u"Alice"_s);
  if (rootView) (void)StorageBase::FileView::DeleteFileView(u"OSRoot:"_s);
  const QString shown = view()->toPlainText();
  EXPECT_TRUE(shown.startsWith(u"Alice 09:05:07"_s)) << shown.toStdString();
  // indexOf gives -1 for a text that is not there, so this also fails when the message text is
  // missing.
  EXPECT_GT(shown.indexOf(u"buy now"_s), shown.indexOf(u"09:05:07"_s));
  // Each embedded object takes one replacement character in the plain text, which makes it a count
  // of the pictures shown.
  EXPECT_EQ(shown.count(QChar::ObjectReplacementCharacter), 1) << "the pasted picture, not the missing one";
}

TEST_F(ChatInputTest, StoredMessageGoesIntoTheInputBoxWithItsSenderLine) {
  QTemporaryDir folder;
  const QString picture = folder.filePath(u"chart.png"_s);
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture));
  const ComPtr<IBaseData> sender = testing_ui::NewData();
  (void)sender->SetStr(u"strSenderShowName", u"Bob");
  (void)sender->SetBool(u"bSelfMsg", FALSE);
  // The message is stored under number 7 together with its sender data, from which the name in the
  // sender line comes.
  testing_login::HistoryState().records[7] = {messageOf(u"buy now"_s, {picture, u"/nonexistent/gone.png"_s}), sender};

  // The unknown number goes first, while the box is still empty, so anything it added would be
  // seen.
  window.SendMessage(talkpane::kMsgPutStoredMessage, 8, 0);
  EXPECT_TRUE(input()->toPlainText().isEmpty()) << "an unknown message adds nothing";

  window.SendMessage(talkpane::kMsgPutStoredMessage, 7, 0);
  const QStringList lines = input()->toPlainText().split(u'\n');
  // The lines are the sender line, the text with its picture, and an empty last line after the
  // message.
  ASSERT_EQ(lines.size(), 3) << input()->toPlainText().toStdString();
  EXPECT_EQ(lines[0], u"Bob 09:05:07"_s);
  EXPECT_EQ(lines[1], u"buy now"_s + QChar::ObjectReplacementCharacter) << "only the picture that is there";
  EXPECT_EQ(lines[2], QString());
}

// The stock popup over a stock link of the view, on the hand-driven clock.
class StockPopupTest : public ChatInputTest {
 protected:
  void SetUp() override {
    // The base set-up creates and shows the window that everything below works on.
    ChatInputTest::SetUp();
    // Stocks are looked up by index, so the entry is stored under 417 and not under its code.
    testing_ui::ChatState().stocks[kStock] = {1, u"600036"_s, u"招商银行"_s};
    // The window now covers x 200 to 900 and y 150 to 710. kPointer at 300, 260 lies inside it,
    // and the screen corner used as "away" lies outside.
    window.MoveWindow(200, 150, 700, 560);
    // The link comes from a message's text, as the stock's code.
    ComPtr<IBaseArray> codes;
    ASSERT_TRUE(BaseData::CreateArray(codes.Put()));
    (void)codes->AddData(stockCode(0, u"600036"_s, kStock).get());
    testing_ui::State().chatSessions->stockCodes = codes;
    window.AppendTextWithStockCodes(u"600036"_s, CHARFORMATW{});
    QCursor::setPos(kPointer);
  }
  // The view reports the pointer over the link.
  void hover() {
    const tagRichLink& link = window.MessageView()->Links().at(0);
    // Only the notification is built here; the cursor does not move. Tests place it with
    // QCursor::setPos, because the popup goes by the real pointer position.
    ENLINK notify{};
    notify.msg = WM_SETCURSOR;
    notify.chrg = {link.start, link.end};
    window.MessageView()->OnLinkNotify(notify);
  }
  CChatStockInfoDlg* popup() { return window.GetParts().stockPopup.Popup(); }
  // The tests run left to right, so this also answers false before the popup or its window has
  // been created.
  bool shown() { return popup() && popup()->m_hWnd && popup()->IsWindowVisible(); }
  // Needs an existing popup, so call it only after shown() was true.
  CRect popupRect() {
    CRect rect;
    popup()->GetWindowRect(&rect);
    return rect;
  }

  // The stock's index, unlike its code 600036.
  static constexpr DWORD kStock = 417;
  static constexpr QPoint kPointer{300, 260};
};

TEST_F(StockPopupTest, OpensHalfASecondAfterTheHoverUnderThePointer) {
  hover();
  clock->advance(499);
  EXPECT_FALSE(shown());
  hover();  // a second report while pending starts nothing new
  // Completes 500 ms from the first report. Had the second report restarted the delay, the popup
  // would come only at 999 ms.
  clock->advance(1);
  ASSERT_TRUE(shown());
  // It asks the market for the hovered stock's quote, and shows that stock.
  popup()->EnsureQuote();
  // No quote is stored yet, so the popup has subscribed to the stock, and only once.
  EXPECT_EQ(testing_ui::ChatState().subscriptions, (std::vector<std::pair<DWORD, BOOL>>{{kStock, TRUE}}));
  testing_ui::ChatState().quotes[kStock] = {4500, 450, 190};
  // The quote is there now, so this call fills in the stock's name.
  popup()->EnsureQuote();
  EXPECT_EQ(popup()->NameText(), u"招商银行"_s);
  // 20 pixels below the pointer: 260 + 20 = 280.
  EXPECT_EQ(popupRect().top, kPointer.y() + 20);
  EXPECT_EQ(popupRect().Width(), 245);
  // Beside the link in the view, on the screen.
  CRect view;
  window.MessageView()->GetWindowRect(&view);
  EXPECT_GE(popupRect().left, view.left);
  EXPECT_LT(popupRect().left, view.left + 100);
}

TEST_F(StockPopupTest, StaysWhileThePointerIsOnTheWayOrOnItAndHidesASecondAfterItLeft) {
  hover();
  clock->advance(500);
  ASSERT_TRUE(shown());
  // On the way down from the link: the strip just above the popup.
  QCursor::setPos(popupRect().left + 5, popupRect().top - 10);
  // Three seconds is longer than the time after which a pointer that left would hide the popup, so
  // the strip above it must count as staying.
  clock->advance(3000);
  EXPECT_TRUE(shown());
  // Away: noticed within 100 ms, hidden a second later.
  QCursor::setPos(0, 0);
  // The two delays add up to 100 + 1000 ms: still shown at 1099, hidden at 1100.
  clock->advance(1099);
  EXPECT_TRUE(shown());
  clock->advance(1);
  EXPECT_FALSE(shown());

  // On the popup itself: each grace second finds the pointer there.
  QCursor::setPos(kPointer);
  // After hiding, a new report starts the full half second again.
  hover();
  clock->advance(500);
  ASSERT_TRUE(shown());
  QCursor::setPos(popupRect().CenterPoint().x, popupRect().CenterPoint().y);
  clock->advance(5000);
  EXPECT_TRUE(shown());
}

// The popup opens below the pointer, so the way down starts below the link: resting on the link
// itself keeps it too, however long.
TEST_F(StockPopupTest, StaysWhileThePointerRestsOnTheLink) {
  const tagRichLink& link = window.MessageView()->Links().at(0);
  QTextEdit* view = window.MessageView()->GetTextEdit();
  QTextCursor middle(view->document());
  // The middle of the link, with three digits on each side, keeps the point clear of the link's
  // ends.
  middle.setPosition((link.start + link.end) / 2);
  // cursorRect is in the viewport's coordinates, so the viewport and not the text edit maps it to
  // the screen.
  const QPoint onLink = view->viewport()->mapToGlobal(view->cursorRect(middle).center());
  QCursor::setPos(onLink);
  hover();
  clock->advance(500);
  ASSERT_TRUE(shown());
  clock->advance(5000);
  EXPECT_TRUE(shown());
  // Off the link, beside the view's text: hidden a second after.
  QCursor::setPos(onLink.x() + 200, onLink.y());
  clock->advance(1100);
  EXPECT_FALSE(shown());
}

TEST_F(StockPopupTest, AnOwnMessageCancelsThePendingPopupAndANewHoverStartsAgain) {
  hover();
  // 200 ms before the popup is due.
  clock->advance(300);
  window.AppendSentMessage(messageOf(u"sold"_s, {}).get(), u"Alice"_s);
  // Well past the 500 ms at which the popup would have opened had the message not cancelled it.
  clock->advance(1000);
  EXPECT_FALSE(shown());
  // The cancelled popup must not still count as pending, or this report would be ignored like the
  // second one in the half-second test.
  hover();
  clock->advance(500);
  EXPECT_TRUE(shown());
  // No clock step follows, so the hiding has to happen within the call and not through a timer.
  window.AppendSentMessage(messageOf(u"sold"_s, {}).get(), u"Alice"_s);
  EXPECT_FALSE(shown()) << "a shown popup hides too";
}

TEST_F(ChatInputTest, LinkEventsOtherThanTheStockHoverGoToTheSession) {
  // The first parameter becomes nMsgType and the second dwID in the notice to the session.
  window.SendMessage(talkpane::kMsgViewLinkEvent, 1027, 10005);
  ASSERT_EQ(session->notices.size(), 1u);
  INT type = 0;
  DWORD id = 0;
  (void)session->notices[0]->GetInt(u"nMsgType", &type);
  (void)session->notices[0]->GetDword(u"dwID", &id);
  EXPECT_EQ(type, 1027);
  EXPECT_EQ(id, 10005u);
}

// The face picker hands over face numbers from 1: system face n is face n - 1 on every page,
// a custom face comes with its picture.
TEST_F(ChatInputTest, PickedFacesGoIntoTheInputBox) {
  QTemporaryDir dir;
  const QString picture = dir.filePath(u"mine.png"_s);
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture, "PNG"));
  (void)window.SendMessage(talkpane::kMsgFacePicked, 1, 0);
  (void)window.SendMessage(talkpane::kMsgFacePicked, 50, 0);
  (void)window.SendMessage(talkpane::kMsgFacePicked, 97, reinterpret_cast<LPARAM>(picture.utf16()));
  // The box is read back as a message pack, so the faces are checked as the elements that would be
  // sent.
  ComPtr<IIMMsgPack> pack;
  (void)RichEditGetMsgPack(*window.InputBox(), pack.Put(), CHARFORMATW{});
  ASSERT_TRUE(pack);
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  ASSERT_EQ(count, 3);
  std::vector<int> faces;
  // Only the first two elements are system faces; the third, from the pick with a picture, is
  // checked after the loop.
  for (LONG i = 0; i < 2; ++i) {
    BYTE type = 0;
    (void)pack->GetElemType(i, &type);
    ASSERT_EQ(type, MSG_ELEM_SYSFACE);
    ComPtr<IIMMsgSysFace> face;
    BYTE index = 0;
    ASSERT_TRUE(SUCCEEDED(pack->GetElem(i, face.Put())) && SUCCEEDED(face->GetIndex(&index)));
    faces.push_back(index);
  }
  // Picks 1 and 50 become indexes 0 and 49, which also shows that the order of picking is kept.
  EXPECT_EQ(faces, (std::vector<int>{0, 49}));
  BYTE type = 0;
  (void)pack->GetElemType(2, &type);
  EXPECT_EQ(type, MSG_ELEM_IMAGE);
}

}  // namespace
