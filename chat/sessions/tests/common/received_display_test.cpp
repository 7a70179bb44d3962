// A received item in the message view of each kind of window: the header line, the parts and
// the pictures still on their way.
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include "common/display_queue.h"
#include "common/received_display.h"
#include "common/time_util.h"
#include "session_fixture.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "testing/ui/ui_state.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;

namespace session_test {
namespace {

constexpr DWORD kSender = 10002;

class ReceivedDisplayTest : public ::testing::Test {
 protected:
  ReceivedDisplayTest() : core(10000, CoreOptions(true)) {
    testing_ui::State().contacts[kSender].name = u"Bob Li"_s;
    testing_ui::State().remarks->records[kSender] = u"Bobby"_s;
  }
  // Opens a session of the kind, shows the item and answers the message view's text.
  QString show(TestSession& session, IBaseData* item) {
    EXPECT_EQ(session.CreateWindow(), S_OK);
    EXPECT_EQ(session.QueueReceivedItem(item), S_OK);
    clock->advance(80);
    CChatRichEdit* view = view_of(session);
    return view && view->GetTextEdit() ? view->GetTextEdit()->toPlainText() : QString();
  }
  CChatRichEdit* view_of(TestSession& session) {
    if (session.ChatWindow()) return session.ChatWindow()->MessageView();
    return windows.newest ? &windows.newest->view : nullptr;
  }

  testing_support::ScopedManualClock clock;
  testing_ui::UiCore core;
  GroupWindows windows;
};

TEST_F(ReceivedDisplayTest, HeaderPerKind) {
  struct Case {
    const char* what;
    LONG type;
    DWORD key;
    QString header;
  } const cases[] = {
      {"buddy: the remark", kChatSessionBuddy, kSender, u"Bobby"_s},
      {"temporary: the name", kChatSessionTemp, kSender, u"Bob Li"_s},
      {"discussion: name and linked Uin", kChatSessionDiscussion, 70001, u"Bob Li(10002)"_s},
      {"group: name and linked Uin", kChatSessionGroup, 50001, u"Bob Li(10002)"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestSession session(c.key, c.type);
    const ComPtr<IIMMsgPack> pack = NewPack();
    AddText(pack.get(), u"hi there"_s);
    const INT64 sent = TimeUtil::GetServerTime() - 60;
    MsgUtil::SetMsgTime(pack.get(), sent);
    const QString text = show(session, NewItem(pack.get(), kSender).get());
    const QString time = talkpane::FormatHeaderTime(sent, TimeUtil::GetServerTime()).trimmed();
    EXPECT_TRUE(text.startsWith(c.header)) << text.toStdString();
    EXPECT_TRUE(text.contains(time)) << text.toStdString();
    // The group window's own append puts the text in; it is recorded here.
    if (c.type == kChatSessionGroup) {
      EXPECT_EQ(windows.newest->appendedTexts, std::vector<QString>{u"hi there"_s});
    } else {
      EXPECT_TRUE(text.contains(u"hi there"_s)) << text.toStdString();
    }
    EXPECT_FALSE(text.contains(u"Bob Li(10002)Bobby"_s));
    session.Close();
  }
}

// A picture whose file is not there yet keeps its place for the arriving file in groups and
// discussions; elsewhere it shows as failed.
TEST_F(ReceivedDisplayTest, MissingPictureArrivesLaterOnlyInGroupsAndDiscussions) {
  QTemporaryDir dir;
  struct Case {
    LONG type;
    DWORD key;
    bool waitsForTheFile;
  } const cases[] = {
      {kChatSessionBuddy, kSender, false},
      {kChatSessionTemp, kSender, false},
      {kChatSessionDiscussion, 70001, true},
      {kChatSessionGroup, 50001, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TestSession session(c.key, c.type);
    const QString path = dir.filePath(QString::number(c.type) + u".png"_s);
    const ComPtr<IIMMsgPack> pack = NewPack();
    ComPtr<IIMMsgImage> picture;
    ASSERT_EQ(pack->AddElem(MSG_ELEM_IMAGE, picture.Put()), S_OK);
    (void)picture->SetPath(BaseData::Wide(path));
    (void)picture->SetGuid(0x11111111, 0x22222222, 0x33333333, DWORD(c.type) + 1);
    GUID id{};
    (void)picture->GetGuid(&id);
    (void)show(session, NewItem(pack.get(), kSender).get());

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path, "PNG"));
    CChatRichEdit* view = view_of(session);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(RichEditReplacePlaceholder(*view, id) == S_OK, c.waitsForTheFile);
    session.Close();
  }
}

// However many parts a message has, it reaches the view's document as one edit: the view lays
// it out once. The parts stay in order and the view ends at its end.
TEST_F(ReceivedDisplayTest, EachMessageIsOneEditOfTheView) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"shown.png"_s);
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(path, "PNG"));
  TestSession session(kSender, kChatSessionBuddy);
  ASSERT_EQ(session.CreateWindow(), S_OK);
  CChatRichEdit* view = view_of(session);
  ASSERT_TRUE(view && view->GetTextEdit());
  int changes = 0;
  QObject::connect(view->GetTextEdit()->document(), &QTextDocument::contentsChange, [&changes] { ++changes; });
  for (int i = 1; i <= 3; ++i) {
    const ComPtr<IIMMsgPack> pack = NewPack();
    AddText(pack.get(), u"see www.example.com"_s);
    AddPicture(pack.get(), path);
    AddText(pack.get(), u"after"_s);
    ASSERT_EQ(session.QueueReceivedItem(NewItem(pack.get(), kSender).get()), S_OK);
    // The queue shows the first item its first delay after the window opened, each next one its
    // next delay after the one before.
    clock->advance(i == 1 ? talkpane::kFirstDisplayDelayMs : talkpane::kNextDisplayDelayMs);
    EXPECT_EQ(changes, i);
  }
  const QString text = view->GetText();
  const qsizetype header = text.lastIndexOf(u"Bobby"_s);
  const qsizetype said = text.indexOf(u"see www.example.com"_s, header);
  const qsizetype picture = text.indexOf(QChar::ObjectReplacementCharacter, said);
  EXPECT_TRUE(header >= 0 && said > header && picture > said && text.indexOf(u"after"_s, picture) > picture)
      << text.toStdString();
  EXPECT_EQ(view->ObjectPositions().size(), 3u);
  const QScrollBar* bar = view->GetTextEdit()->verticalScrollBar();
  EXPECT_EQ(bar->value(), bar->maximum());
  session.Close();
}

}  // namespace
}  // namespace session_test
