// Sending the input box of a group window: when the message goes, what the kind is handed,
// what the user is told, and that the input stays unless the message reached Kernel or the view.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextEdit>

#include "interfaces/room_events.h"
#include "session_fixture.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "testing/stubs/chat_session_stubs.h"
#include "testing/ui/ui_state.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;

namespace session_test {
namespace {

// Both prompt tests, the window's own and the room sinks', read the user's text under this key.
constexpr char16_t kFailPrompt[] = u"@CallbackResult_strFailPrompt";

// Records what is told to all room sinks, in the same record type the fake window uses for its own
// events, so tests can check which of the two was told.
class RoomSink final : public ComObject<RoomSink, SingleThreadCount, IGroupRoomEventSink> {
 public:
  HRESULT OnGroupRoomEvent(DWORD event, DWORD group, IBaseData* data) override {
    // The record holds its own reference, because the data is looked at after the call has
    // returned.
    events.push_back({LONG(event), group, ComPtr<IBaseData>(data)});
    return S_OK;
  }
  std::vector<testing_ui::FakeGroupWindow::RoomEvent> events;

 private:
  ~RoomSink() = default;
};

// The router's session of the key, as the common part asks it to show the own message.
class OwnSession final : public ComObject<OwnSession, SingleThreadCount, testing_stubs::ChatSessionStub> {
 public:
  // Keeps the parameter object itself, so a test can compare it by address with the data that was
  // sent.
  HRESULT DoAction(int action, IBaseData* param) override {
    actions.emplace_back(action, ComPtr<IBaseData>(param));
    return S_OK;
  }
  std::vector<std::pair<int, ComPtr<IBaseData>>> actions;

 private:
  ~OwnSession() = default;
};

// Opens a group window for each test. The member initialisers run before the constructor's body,
// so roomSink exists when it is registered. The session is declared after the clock, the core and
// the windows, and is therefore destroyed before them.
class SendInputTest : public ::testing::Test {
 protected:
  SendInputTest() : core(10000, CoreOptions(true)) {
    core.core().registerExtension(uuidof<IGroupRoomEventSink>(), roomSink.get());
    EXPECT_EQ(session.CreateWindow(), S_OK);
  }
  testing_ui::FakeGroupWindow& window() { return *windows.newest; }
  QTextEdit& input() { return *window().input.GetTextEdit(); }
  QString viewText() { return window().view.GetTextEdit()->toPlainText(); }
  // Inserts at the cursor and keeps what is already in the box, so a test that needs a fresh input
  // must clear it first.
  void type(const QString& text) { input().insertPlainText(text); }
  // A picture file of `size` bytes: a small image padded at its end.
  QString picture(qint64 size) {
    const QString path = dir.filePath(QString::number(++files) + u".png"_s);
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(image.save(path, "PNG"));
    // ReadWrite keeps the image just saved; WriteOnly alone would truncate the file, and the
    // resize would leave nothing but zero bytes.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(size));
    return path;
  }
  void insertPicture(const QString& path) { EXPECT_EQ(RichEditInsertPicture(window().input, path), 1); }
  // Joins the text parts of one sent pack in order. Parts that don't hand out the text interface,
  // such as pictures, are skipped, and an index past the sent messages throws.
  QString sentText(std::size_t index = 0) {
    const ComPtr<IIMMsgPack>& pack = session.sent.at(index).first;
    LONG count = 0;
    (void)pack->GetElemCount(&count);
    QString text;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IIMMsgText> part;
      BStr value;
      if (SUCCEEDED(pack->GetElem(i, part.Put())) && part && SUCCEEDED(part->GetText(value.Put())))
        text += value.ToQString();
    }
    return text;
  }

  testing_support::ScopedManualClock clock;
  testing_ui::UiCore core;
  GroupWindows windows;
  TestSession session{kGroup, kChatSessionGroup};
  ComPtr<RoomSink> roomSink = RoomSink::Make();
  QTemporaryDir dir;
  int files = 0;
};

// The input is cleared when the message was sent or at least shown with its failure, and stays in
// the other two rows. Only a message that was really sent is passed on to be shown as the own one.
// In the last row the kind refuses before anything is sent, so its outcome has no effect.
TEST_F(SendInputTest, TheInputIsClearedOnlyWhenTheMessageWent) {
  using talkpane::SendOutcome;
  struct Case {
    const char* what;
    SendOutcome outcome;
    BOOL letThrough;
    HRESULT result;
    bool cleared;
    bool shownAsSent;
  } const cases[] = {
      {"reached Kernel", SendOutcome::kSent, TRUE, S_OK, true, true},
      {"shown with its failure", SendOutcome::kShownNotSent, TRUE, S_OK, true, false},
      {"no Kernel session", SendOutcome::kNotSent, TRUE, E_FAIL, false, false},
      {"refused by the kind", SendOutcome::kSent, FALSE, E_FAIL, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one window. A row that failed leaves its text in the box, and typing again
    // would make it hellohello.
    input().clear();
    session.sent.clear();
    testing_ui::State().chatSessions->found.clear();
    const ComPtr<OwnSession> own = OwnSession::Make();
    // The session under test is not the one the router knows: this separate object stands under
    // the same key and type, so a call made through the router can be told from a direct one.
    testing_ui::State().chatSessions->open[{kGroup, kChatSessionGroup}] = own;
    session.outcome = c.outcome;
    session.letThrough = c.letThrough;
    type(u"hello"_s);

    EXPECT_EQ(session.SendInput(), c.result);
    EXPECT_EQ(input().toPlainText().isEmpty(), c.cleared);
    EXPECT_EQ(session.sent.size(), c.letThrough ? 1u : 0u);
    if (!session.sent.empty()) {
      EXPECT_EQ(sentText(), u"hello"_s);
    }
    // The own message is shown through the router's session of the key.
    EXPECT_EQ(testing_ui::State().chatSessions->found.size(), c.shownAsSent ? 1u : 0u);
    ASSERT_EQ(own->actions.size(), c.shownAsSent ? 1u : 0u);
    if (c.shownAsSent) {
      EXPECT_EQ(own->actions[0].first, kChatActionShowSent);
      EXPECT_EQ(own->actions[0].second.get(), session.sent[0].second.get());  // the send data itself
    }
  }
  // None of the four rows shows a tip, not even the failing ones.
  EXPECT_TRUE(window().infoTips.empty());
}

// The two refusals are told in different places: an empty box by a tip, a text over 4500
// characters by a line in the message view. The limit itself still goes, as the 4500 characters at
// the end show.
TEST_F(SendInputTest, EmptyOrTooLongInputStaysAndTellsWhy) {
  EXPECT_EQ(session.SendInput(), E_FAIL);
  EXPECT_EQ(window().infoTips.size(), 1u);  // at the send button

  type(QString(4501, u'x'));
  EXPECT_EQ(session.SendInput(), E_FAIL);
  EXPECT_EQ(input().toPlainText().size(), 4501);
  EXPECT_FALSE(viewText().isEmpty());  // the notice line
  EXPECT_TRUE(session.sent.empty());

  input().clear();
  type(QString(4500, u'x'));
  EXPECT_EQ(session.SendInput(), S_OK);
  ASSERT_EQ(session.sent.size(), 1u);
  EXPECT_EQ(sentText().size(), 4500);
}

// A picture of exactly 1048576 bytes is already too large. This notice goes to the window
// directly, and the registered room sinks hear nothing.
TEST_F(SendInputTest, OneOversizedPictureGetsTheWindowsOwnNotice) {
  type(u"see"_s);
  insertPicture(picture(1048576));
  EXPECT_EQ(session.SendInput(), E_FAIL);
  EXPECT_TRUE(session.sent.empty());
  EXPECT_FALSE(input().toPlainText().isEmpty());
  ASSERT_EQ(window().roomEvents.size(), 1u);
  EXPECT_EQ(window().roomEvents[0].code, LONG(RoomEvent::kPrompt));
  EXPECT_EQ(window().roomEvents[0].id, kGroup);
  QString prompt;
  EXPECT_TRUE(BaseData::GetStr(window().roomEvents[0].data.get(), kFailPrompt, prompt));
  EXPECT_EQ(prompt, u"提示:您发送的图片大小超过限制，请选择较小的图片发送"_s);
  EXPECT_TRUE(roomSink->events.empty());
}

// The opposite route to the oversized picture: here the sinks are told and the window's own event
// list stays empty. Two small pictures are enough, since a group takes one.
TEST_F(SendInputTest, TooManyPicturesAreToldToTheRoomSinks) {
  insertPicture(picture(1000));
  insertPicture(picture(1000));
  EXPECT_EQ(session.SendInput(), E_FAIL);
  EXPECT_TRUE(session.sent.empty());
  EXPECT_TRUE(window().roomEvents.empty());
  ASSERT_EQ(roomSink->events.size(), 1u);
  const auto& event = roomSink->events[0];
  EXPECT_EQ(event.code, LONG(RoomEvent::kPrompt));
  EXPECT_EQ(event.id, kGroup);
  // Starting from zero, a value that was never written can't pass for the expected one.
  INT icon = 0, lifetime = 0;
  QString text, prompt;
  EXPECT_EQ(event.data->GetInt(u"nIconIndex", &icon), S_OK);
  EXPECT_EQ(event.data->GetInt(u"nLifetime", &lifetime), S_OK);
  EXPECT_TRUE(BaseData::GetStr(event.data.get(), u"bsText", text));
  EXPECT_TRUE(BaseData::GetStr(event.data.get(), kFailPrompt, prompt));
  EXPECT_EQ(icon, 1000);
  EXPECT_EQ(lifetime, 5000);
  EXPECT_EQ(prompt, text);
}

// Both halves share one session. The first send clears the box, so the second one starts with
// nothing but the vanished picture.
TEST_F(SendInputTest, VanishedPictures) {
  // Gone before the send: left out without a word, the text goes.
  const QString gone = picture(100);
  type(u"text"_s);
  insertPicture(gone);
  ASSERT_TRUE(QFile::remove(gone));
  EXPECT_EQ(session.SendInput(), S_OK);
  ASSERT_EQ(session.sent.size(), 1u);
  EXPECT_EQ(sentText(), u"text"_s);
  EXPECT_TRUE(window().infoTips.empty());

  // Nothing but a vanished picture: nothing goes, the input stays with a notice line.
  const QString alone = picture(100);
  insertPicture(alone);
  ASSERT_TRUE(QFile::remove(alone));
  // The view may already hold lines from the first send, so the notice is recognised by a change
  // and not by the view being non-empty.
  const QString before = viewText();
  EXPECT_EQ(session.SendInput(), E_FAIL);
  // Still the one message from the first half.
  EXPECT_EQ(session.sent.size(), 1u);
  EXPECT_NE(viewText(), before);
}

// A buddy chat takes five pictures and refuses six. The strip doesn't exist until there is
// something to tell, which is why it is null after the first send.
TEST_F(SendInputTest, ChatWindowPictureLimitShowsTheNoticeStripAndKeepsTheInput) {
  TestSession buddy(10002, kChatSessionBuddy);
  ASSERT_EQ(buddy.CreateWindow(), S_OK);
  CChatDlg& chat = *buddy.ChatWindow();
  CChatRichEdit& box = *chat.InputBox();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RichEditInsertPicture(box, picture(100)), 1);
  EXPECT_EQ(buddy.SendInput(), S_OK);
  EXPECT_EQ(buddy.sent.size(), 1u);
  EXPECT_EQ(chat.NoticeStrip(), nullptr);

  for (int i = 0; i < 6; ++i) EXPECT_EQ(RichEditInsertPicture(box, picture(100)), 1);
  // Taken before the send, to show that the refusal leaves the box as it was, pictures included.
  const QString typed = box.GetTextEdit()->toPlainText();
  EXPECT_EQ(buddy.SendInput(), E_FAIL);
  EXPECT_EQ(buddy.sent.size(), 1u);
  EXPECT_EQ(box.GetTextEdit()->toPlainText(), typed);
  ASSERT_NE(chat.NoticeStrip(), nullptr);
  EXPECT_FALSE(chat.NoticeStrip()->Widget()->isHidden());
  buddy.Close();
}

}  // namespace
}  // namespace session_test
