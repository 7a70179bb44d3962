// Group sessions and the group message router against the fake message service: sending in
// pieces, the outcomes of a send and their history rows, receiving through the router, the
// held messages, the user's room and the receive setting.
#include <deque>
#include <optional>
#include <set>

#include <QBuffer>
#include <QDir>
#include <QImage>

#include "../core/messages_fixture.h"
#include "groupsession/group_access.h"
#include "groupsession/group_push_codec.h"
#include "groupsession/group_router.h"
#include "groupsession/group_session_mgr.h"
#include "groupsession/send_support.h"
#include "interfaces/group_notices.h"
#include "kernel/groups/group_events.h"
#include "kernel/messages/session_access.h"
#include "storage/file_util.h"
#include "testing/core/linked_module.h"

namespace {

using namespace messages_test;
using groupsession::GroupDirectory;
using groupsession::ReceiveSetting;

constexpr DWORD kGroup = 777;
constexpr DWORD kMember = 30003;

// Writes the number highest byte first whatever the host's byte order, so 777 (0x309) becomes 00
// 00 03 09.
void PutDword(QByteArray& out, DWORD v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}
// Builds a reply body: the four code bytes, then the text as UTF-8 with a closing zero byte.
// Result(0) is therefore five zero bytes, which the send tests treat as acceptance.
QByteArray Result(DWORD code, const QString& message = {}) {
  QByteArray out;
  PutDword(out, code);
  out.append(message.toUtf8());
  out.append('\0');
  return out;
}

// Answers the manager's questions about groups from plain public fields. A test changes a field
// between two calls and the next question gets the new value, with nothing to reload.
class FakeGroups final : public GroupDirectory {
 public:
  DWORD Prepare(DWORD group, IGroupRequestCallback*) override {
    // A group without an entry counts as already in the list, so only a test that wants another
    // fetch state has to fill in states.
    const auto it = states.find(group);
    return it == states.end() ? GroupFetchStatus::kInList : it->second;
  }
  bool InList(DWORD group) override { return group == kGroup; }
  ReceiveSetting Setting(DWORD) override { return setting; }
  DWORD UserRoom(DWORD) override { return room; }
  QString MemberName(DWORD, DWORD uin) override { return u"member %1"_s.arg(uin); }
  // Recorded in call order and without removing duplicates, so comparing with a one-element vector
  // also proves that the group was dropped just once.
  void RemoveGroup(DWORD group) override { removed.push_back(group); }

  std::map<DWORD, DWORD> states;
  ReceiveSetting setting{true, 5, 0};
  DWORD room = 0;
  std::vector<DWORD> removed;
};

// Collects the text of the group messages announced to the interface side. The other two notices
// are accepted and ignored.
class GroupEvents final : public ComObject<GroupEvents, SingleThreadCount, IGroupEventSink> {
 public:
  HRESULT OnGroupEvent(LONG, DWORD, std::uintptr_t) override { return S_OK; }
  HRESULT OnGroupSysMsgEvent(LONG, DWORD, IBaseData*) override { return S_OK; }
  HRESULT OnGroupMessages(DWORD group, IBaseArray* list) override {
    UINT count = 0;
    (void)list->GetCount(&count);
    // An entry without a readable msgPack is skipped silently, so messages can end up shorter than
    // the list that came in.
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> message;
      ComPtr<IIMMsgPack> pack;
      if (SUCCEEDED(list->GetData(i, message.Put())) &&
          SUCCEEDED(message->GetUnknown(u"msgPack", uuidof<IIMMsgPack>(), pack.PutVoid())))
        messages.emplace_back(group, TextOf(pack.get()));
    }
    return S_OK;
  }
  std::vector<std::pair<DWORD, QString>> messages;

 private:
  // The destructor is private because the reference count owns the object: create it with Make()
  // and hold it in a ComPtr, not on the stack.
  ~GroupEvents() = default;
};

// Connects a signed-in core, the fake message service, the group manager and the router, with one
// open session for kGroup. Sends go from m_session through the replier; pushes enter either as raw
// bytes through push() or already decoded through OnGroupMsg.
class GroupSessionTest : public MessagesTest {
 protected:
  std::vector<ExtraService> extraServices() const override {
    return {{u"GroupSessions"_s, groupsession::CLSID_CGroupSessionMgr, testing_core::kLinkedModule,
             uuidof<IGroupSessionMgr>()}};
  }
  void SetUp() override {
    MessagesTest::SetUp();
    ASSERT_TRUE(signIn(u"alice"_s));
    m_messages.attach();
    // Each request is recorded before the answer is chosen, so a test with m_silent set can still
    // wait for the request to go out although no reply follows.
    m_messages.setReplier(18, [this](const testing_net::CsRequest& request) -> std::optional<QByteArray> {
      m_requests.push_back(request);
      if (m_silent) return std::nullopt;
      // With no answers queued, a request is accepted with code 0. Queued answers are used up in
      // order, one per request, so a message sent in several pieces takes several of them.
      if (m_answers.empty()) return Result(0);
      const QByteArray answer = m_answers.front();
      m_answers.pop_front();
      return answer;
    });
    m_events = GroupEvents::Make();
    m_core->registerSink(uuidof<IGroupEventSink>(), static_cast<IGroupEventSink*>(m_events.get()));
    const auto service = m_core->service<IGroupSessionMgr>();
    ASSERT_TRUE(service);
    m_manager = static_cast<groupsession::CGroupSessionMgr*>(service.get());
    // The fake directory is in place before the first session is opened, and the fixture keeps its
    // own reference so that tests can go on changing it.
    m_manager->SetGroupDirectory(m_groups);
    m_router = groupsession::CGroupTOCProtocolCenter::Make();
    // The router is registered with a configuration that names 0xFF06. Other sub-commands are
    // tested by calling the codec or the router directly.
    m_core->registerSink(uuidof<ICSReceiverSink>(), static_cast<ICSReceiverSink*>(m_router.get()),
                         PushConfig(u"0xFF06").get());
    ASSERT_EQ(m_manager->GetSession(kGroup, m_session.Put()), S_OK);
  }
  // The fixture lets go of the session, the router and the manager before the base class tears
  // down what they were built on. Left to the member destructors, these references would be
  // released only after TearDown had run.
  void TearDown() override {
    m_session.reset();
    m_router.reset();
    m_manager.reset();
    MessagesTest::TearDown();
  }

  // The rows of the group's history: text and delivery state.
  std::vector<std::pair<QString, BYTE>> history() {
    std::vector<std::pair<QString, BYTE>> out;
    auto storage = m_core->service<IMsgStorage>();
    ComPtr<IMsgAspect> aspect;
    ComPtr<IMsgRecordList> list;
    ComPtr<IBaseArray> ids;
    // If the storage cannot be opened the result is an empty list, the same as for a group without
    // rows. A test that expects rows will notice; one that expects none cannot tell the two apart.
    if (storage->OpenAspect(BStr(MsgAspect::kGroup).get(), aspect.Put()) != S_OK ||
        aspect->OpenRecordList(LONG(kGroup), list.Put()) != S_OK || FAILED(list->GetRecordIds(ids.Put())))
      return out;
    UINT count = 0;
    (void)ids->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      DWORD id = 0;
      ComPtr<IIMMsgPack> pack;
      ComPtr<IBaseData> attributes;
      BYTE state = 0;
      if (FAILED(ids->GetDword(i, &id)) || list->GetRecord(LONG(id), pack.Put(), attributes.Put()) != S_OK) continue;
      // A row without a delivery state reads as 0, which is also what the tests expect for
      // received messages.
      if (FAILED(attributes->GetByte(u"cSendState", &state))) state = 0;
      out.emplace_back(TextOf(pack.get()), state);
    }
    return out;
  }

  static ComPtr<IIMMsgPack> TextPack(const QString& text) {
    ComPtr<IIMMsgPack> pack = NewPack();
    AddText(pack.get(), text);
    return pack;
  }
  // The router's message push body: a piece header and the message body.
  static QByteArray PushBody(DWORD sender, const QString& text, DWORD room = 0, DWORD seq = 1) {
    CBuffer body;
    EXPECT_TRUE(MsgUtil::EncodeMsgBody(TextPack(text).get(), body));
    QByteArray message(10, '\0');
    // With these two bytes set the header begins 00 01 01 00 00 00, the same six bytes that a
    // one-piece send carries: one piece in all, index 0, message id 0.
    message[1] = 1;
    message[2] = 1;
    message.append(Bytes(body));
    QByteArray out;
    // The fields must keep the order the codec reads them in: room (4 bytes), kind (1), then four
    // numbers of 4 bytes each, then the length. The length thus stands at offset 21 and the
    // message at offset 25.
    PutDword(out, room);
    out.append(char(1));  // a group
    PutDword(out, 5);
    PutDword(out, sender);
    PutDword(out, seq);
    PutDword(out, 1700000000);
    // The length covers the ten header bytes and the encoded body together. It has to match what
    // follows, because a length that runs past the end makes the codec refuse the push.
    PutDword(out, DWORD(message.size()));
    out.append(message);
    return out;
  }
  void push(DWORD sender, const QString& text, DWORD room = 0) {
    // The counter gives each push its own number on the service side, while the sequence inside
    // the body stays at its default of 1.
    m_messages.pushFrom(GroupNotice::kGroupMessage, kGroup, DWORD(++m_pushes), PushBody(sender, text, room));
  }
  // A decoded message push as the router hands it to the manager.
  static ComPtr<IBaseData> PushData(DWORD sender, const QString& text, DWORD room) {
    // Skips the router and its codec: the fields are set under the names the manager reads, so a
    // test can call OnGroupMsg directly and look at its return value.
    ComPtr<IBaseData> push;
    EXPECT_TRUE(BaseData::CreateData(push.Put()));
    (void)push->SetDword(u"dwGroupId", kGroup);
    (void)push->SetDword(u"dwRoomId", room);
    (void)push->SetDword(u"dwSendUin", sender);
    (void)push->SetByte(u"cGroupType", 1);
    CBuffer body;
    EXPECT_TRUE(MsgUtil::EncodeMsgBody(TextPack(text).get(), body));
    // The ten header bytes have to be there because the encoded message starts behind them. They
    // all stay zero here, unlike in PushBody, which sets the piece count to 1.
    QByteArray message(10, '\0');
    message.append(Bytes(body));
    (void)push->SetMem(u"bufMsg", Buffer(message).GetBuffer());
    return push;
  }
  bool waitRequests(size_t count) {
    // Runs the event loop while waiting and returns false if the count is not reached, so callers
    // wrap it in ASSERT_TRUE.
    return testing_support::runUntil([&] { return m_requests.size() >= count; });
  }
  // Stopping the sender's processor ends the requests still waiting for a reply, so a time-out can
  // be tested without letting real time pass. Call it once the request is out, otherwise there is
  // nothing to end.
  void timeOutAll() {
    ComPtr<IIMCSProcessorForLogin> processor;
    ASSERT_EQ(m_core->service<ICSSender>().As(processor), S_OK);
    (void)processor->Stop();
  }

  // Built from the base class's m_service, which exists by then because base classes are
  // constructed before members.
  testing_login::FakeMessageService m_messages{m_service};
  std::deque<QByteArray> m_answers;
  bool m_silent = false;
  std::vector<testing_net::CsRequest> m_requests;
  size_t m_pushes = 0;
  std::shared_ptr<FakeGroups> m_groups = std::make_shared<FakeGroups>();
  ComPtr<GroupEvents> m_events;
  ComPtr<groupsession::CGroupSessionMgr> m_manager;
  ComPtr<groupsession::CGroupTOCProtocolCenter> m_router;
  ComPtr<ISession> m_session;
};

// The piece header and the piece of a request (behind the 16-bit length).
QByteArray PieceOf(const testing_net::CsRequest& request) { return request.body.mid(2); }

TEST_F(GroupSessionTest, MessageGoesOutPieceByPieceAndIsStoredAsSent) {
  const auto sink = SendSink::Make();
  // 3000 characters do not fit into one piece, so at least two requests are expected. The exact
  // number is left open and taken from what was recorded.
  const QString text(3000, u'x');
  ASSERT_EQ(m_session->SendMsg(TextPack(text).get(), sink.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
  // Comparing the whole vector shows that the sink hears one result for the message and not one
  // per piece.
  EXPECT_EQ(sink->results, std::vector<LONG>{CallbackResult::Success});
  ASSERT_GE(m_requests.size(), 2u);
  const QByteArray first = PieceOf(m_requests.front());
  for (size_t i = 0; i < m_requests.size(); ++i) {
    const QByteArray piece = PieceOf(m_requests[i]);
    EXPECT_EQ(m_requests[i].header.subCmd, 6);
    // Byte 2 holds the total number of pieces and byte 3 the index counted from 0. With three
    // pieces the requests would carry 3/0, 3/1 and 3/2, in the order they were sent.
    EXPECT_EQ(BYTE(piece[2]), m_requests.size());
    EXPECT_EQ(BYTE(piece[3]), i);
    EXPECT_EQ(piece.mid(4, 2), first.mid(4, 2)) << "one message id for every piece";
  }
  // A message in several pieces needs an id other than zero, since id 0 is what a one-piece
  // message carries.
  EXPECT_NE(first.mid(4, 2), QByteArray(2, '\0'));
  EXPECT_EQ(history(), (std::vector<std::pair<QString, BYTE>>{{text, MsgSendState::kSent}}));
}

TEST_F(GroupSessionTest, OnePieceMessageCarriesIdZero) {
  const auto sink = SendSink::Make();
  ASSERT_EQ(m_session->SendMsg(TextPack(u"hi"_s).get(), sink.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
  ASSERT_EQ(m_requests.size(), 1u);
  const QByteArray piece = PieceOf(m_requests.front());
  // Bytes 2 and 3 say one piece with index 0, and bytes 4 and 5 hold the id, which stays 0 because
  // there is nothing to put together.
  EXPECT_EQ(piece.left(6), QByteArray("\x00\x01\x01\x00\x00\x00", 6));
}

// Covers two entry points with different reporting. SendMsg returns the error and leaves the sink
// silent, so its caller is not told twice; SendPrepared also reports to the sink stored in the
// record.
TEST_F(GroupSessionTest, OversizedBodyIsRefusedBeforeAnythingIsSent) {
  const auto sink = SendSink::Make();
  // 65536 characters is one more than a 16-bit length can express, even before encoding adds
  // anything.
  const ComPtr<IIMMsgPack> pack = TextPack(QString(65536, u'y'));
  EXPECT_TRUE(FAILED(m_session->SendMsg(pack.get(), sink.get())));
  EXPECT_TRUE(sink->results.empty()) << "the caller has the error";
  // The picture queue's path: the record's sink hears that nothing went out.
  ComPtr<IBaseData> record;
  ASSERT_TRUE(BaseData::CreateData(record.Put()));
  (void)record->SetUnknown(SendRecordKey::kMsgPack, uuidof<IIMMsgPack>(), pack.get());
  (void)record->SetUnknown(SendRecordKey::kSendSink, uuidof<ISendResultSink>(),
                           static_cast<ISendResultSink*>(sink.get()));
  (void)record->SetMem(SendRecordKey::kBody, Buffer(QByteArray(65536, 'z')).GetBuffer());
  EXPECT_TRUE(FAILED(m_session->SendPrepared(record.get())));
  // The sink is the same one SendMsg was given, so the single entry also proves that the first
  // attempt added nothing.
  EXPECT_EQ(sink->results, std::vector<LONG>{CallbackResult::Failed});
  EXPECT_TRUE(m_requests.empty());
  // A refused message must leave no row in the history, in contrast to one that was sent and then
  // failed, which is stored as kFailed.
  EXPECT_TRUE(history().empty());
}

TEST_F(GroupSessionTest, UnreadablePictureStopsTheSendWithAnError) {
  const ComPtr<IIMMsgPack> pack = TextPack(u"look"_s);
  AddPicture(pack.get(), u"OSRoot:/nonexistent/folder/picture.jpg"_s);
  const auto sink = SendSink::Make();
  // The picture is read while SendMsg runs, so a missing file shows up as its return value.
  // Neither the sink nor the server hears of the message, and its text does not go out alone.
  EXPECT_TRUE(FAILED(m_session->SendMsg(pack.get(), sink.get())));
  EXPECT_TRUE(sink->results.empty());
  EXPECT_TRUE(m_requests.empty());
}

// A small picture in the given format (Qt writes JPEG and PNG).
QByteArray PictureBytes(const char* format) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&out, format));
  return out.data();
}

TEST_F(GroupSessionTest, PicturesAreTypedByTheirContentAndOtherFormatsGoAsTypeZero) {
  // The picture is copied into this folder when the record is made, so the folder has to exist
  // first.
  ASSERT_TRUE(QDir().mkpath(StorageBase::File::ConvertToPureFile(u"UserDataImage:"_s)));
  // Qt has no GIF writer, so this picture is given as bytes instead of going through PictureBytes.
  const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff2c00000000010001000002024401003b");
  struct Case {
    const char* file;
    QByteArray bytes;
    BYTE type;
  };
  const Case cases[] = {
      {"a.jpg", PictureBytes("JPG"), groupsession::PictureType::kJpeg},
      {"b.gif", gif, groupsession::PictureType::kGif},
      {"c.png", PictureBytes("PNG"), groupsession::PictureType::kOther},
      {"d.jpg", PictureBytes("PNG"), groupsession::PictureType::kOther},  // the content counts, not the name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString file = m_dirs.filePath(QString::fromLatin1(c.file));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.bytes);
    out.close();
    const ComPtr<IIMMsgPack> pack = TextPack(u"look"_s);
    // mid(1) drops the leading slash of the absolute path: /tmp/a.jpg becomes OSRoot:tmp/a.jpg.
    AddPicture(pack.get(), u"OSRoot:"_s + file.mid(1));
    ComPtr<IBaseData> record;
    ComPtr<IBaseArray> descriptors;
    // Builds the record without sending it, which makes the picture descriptors available for
    // inspection. No sink is needed, hence the null.
    ASSERT_EQ(groupsession::MakeSendRecord(pack.get(), nullptr, record, descriptors), S_OK);
    ComPtr<IBaseData> descriptor;
    ASSERT_EQ(descriptors->GetData(0, descriptor.Put()), S_OK);
    // Starts at a value none of the cases expects. Were it 0, a descriptor without cType would
    // pass as type zero.
    BYTE type = 0xFF;
    (void)descriptor->GetByte(u"cType", &type);
    EXPECT_EQ(type, c.type);
    QString copy;
    ASSERT_TRUE(BaseData::GetStr(descriptor.get(), u"strFileName", copy));
    // The descriptor must name the copy in the picture folder and not the source, so that the
    // picture can still be sent after the user moves or deletes the original.
    EXPECT_TRUE(copy.startsWith(u"UserDataImage:"_s)) << copy.toStdString();
    EXPECT_TRUE(QFile::exists(StorageBase::File::ConvertToPureFile(copy)));
  }
}

TEST_F(GroupSessionTest, RefusalReportsTheServerTextAndDropsAGoneGroup) {
  // Code 3 stands for a group that is gone: besides failing the send, it makes the manager call
  // RemoveGroup. The code and the text both have to reach the sink unchanged.
  m_answers.push_back(Result(3, u"群已解散"_s));
  const auto sink = SendSink::Make();
  ASSERT_EQ(m_session->SendMsg(TextPack(u"hello"_s).get(), sink.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
  EXPECT_EQ(sink->results, std::vector<LONG>{CallbackResult::ServerError});
  EXPECT_EQ(sink->retCode, 3u);
  EXPECT_EQ(sink->prompt, u"群已解散"_s);
  EXPECT_EQ(m_groups->removed, std::vector<DWORD>{kGroup});
  // The message was handed to the server before it was refused, so it keeps its row, marked as
  // failed.
  EXPECT_EQ(history(), (std::vector<std::pair<QString, BYTE>>{{u"hello"_s, MsgSendState::kFailed}}));
}

TEST_F(GroupSessionTest, SendWithoutReplyTimesOutOnce) {
  m_silent = true;
  const auto sink = SendSink::Make();
  ASSERT_EQ(m_session->SendMsg(TextPack(u"lost"_s).get(), sink.get()), S_OK);
  // The request must have left before the processor is stopped; otherwise the test would not be
  // about a missing reply.
  ASSERT_TRUE(waitRequests(1));
  timeOutAll();
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
  EXPECT_EQ(sink->results, std::vector<LONG>{CallbackResult::TimeOut});
  EXPECT_EQ(history(), (std::vector<std::pair<QString, BYTE>>{{u"lost"_s, MsgSendState::kFailed}}));
}

TEST_F(GroupSessionTest, DroppedSessionTellsItsWaitingSends) {
  m_silent = true;
  const auto sink = SendSink::Make();
  ASSERT_EQ(m_session->SendMsg(TextPack(u"pending"_s).get(), sink.get()), S_OK);
  // With m_silent set no reply can complete the send first, so the result can come only from
  // dropping the session.
  ASSERT_EQ(m_manager->RemoveSession(kGroup), S_OK);
  // Checked without running the event loop: the waiting sinks are told before RemoveSession
  // returns.
  EXPECT_EQ(sink->results, std::vector<LONG>{CallbackResult::Failed});
}

TEST_F(GroupSessionTest, ReceivedMessageIsStoredAndShownButTheEchoIsNot) {
  const auto sink = SendSink::Make();
  ASSERT_EQ(m_session->SendMsg(TextPack(u"mine"_s).get(), sink.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
  // The echo of the own message is pushed first. Once the member's message has come through, the
  // echo has had its turn too, so its absence from the list means something.
  push(kSelf, u"mine"_s);
  push(kMember, u"theirs"_s);
  ASSERT_TRUE(testing_support::runUntil([&] { return !m_events->messages.empty(); }));
  EXPECT_EQ(m_events->messages, (std::vector<std::pair<DWORD, QString>>{{kGroup, u"theirs"_s}}));
  EXPECT_EQ(history(), (std::vector<std::pair<QString, BYTE>>{{u"mine"_s, MsgSendState::kSent}, {u"theirs"_s, 0}}));
}

TEST_F(GroupSessionTest, MessageWaitsWhileTheGroupIsFetched) {
  m_groups->states[kGroup] = GroupFetchStatus::kFetching;
  // S_OK here means taken, not shown: the message is held until the group's details are there.
  EXPECT_EQ(m_manager->OnGroupMsg(GroupNotice::kGroupMessage, PushData(kMember, u"early"_s, 0).get()), S_OK);
  EXPECT_TRUE(m_events->messages.empty());
  EXPECT_TRUE(history().empty());
  m_groups->states[kGroup] = GroupFetchStatus::kInList;
  // Changing the directory alone releases nothing; CheckHeld looks at the held messages again. It
  // delivers them before it returns, so no event loop is needed.
  m_manager->CheckHeld();
  EXPECT_EQ(m_events->messages, (std::vector<std::pair<DWORD, QString>>{{kGroup, u"early"_s}}));
}

// Which pushes are let in, by the user's room and the group's receive setting.
TEST_F(GroupSessionTest, RoomAndReceiveSettingDecideWhatIsShown) {
  // The two rooms must be equal for a message to get in. After that prior and receive, the last
  // two fields of ReceiveSetting, decide separately whether it is shown and whether it is stored.
  struct Case {
    DWORD userRoom;
    DWORD messageRoom;
    BYTE prior;
    BYTE receive;
    bool shown;
    bool stored;
  };
  // Unequal rooms (0/4 and 4/0) keep a message out altogether. With equal rooms, 9/0 and 5/3 drop
  // it as well, 4/3 stores it without showing it, and 5/0, 8/0 and 5/2 do both.
  const Case cases[] = {
      {0, 0, 5, 0, true, true}, {0, 4, 5, 0, false, false}, {4, 0, 5, 0, false, false},
      {4, 4, 5, 0, true, true}, {0, 0, 9, 0, false, false}, {0, 0, 5, 3, false, false},
      {0, 0, 8, 0, true, true}, {0, 0, 4, 3, false, true},  {0, 0, 5, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.userRoom << "/" << c.messageRoom << " " << int(c.prior) << "/"
                                    << int(c.receive));
    m_events->messages.clear();
    m_groups->room = c.userRoom;
    m_groups->setting = {true, c.prior, c.receive};
    // The history grows from case to case, so each case is measured against the count taken just
    // before it.
    const size_t rows = history().size();
    // Borrows the push counter to number the texts, so that each case sends a different message.
    const QString text = u"case %1"_s.arg(m_pushes);
    ++m_pushes;
    const HRESULT hr = m_manager->OnGroupMsg(GroupNotice::kGroupMessage, PushData(kMember, text, c.messageRoom).get());
    // Only a room mismatch is reported as a failure. A message dropped by the receive setting,
    // such as 9/0, still returns S_OK because it has been dealt with.
    EXPECT_EQ(hr, c.userRoom == c.messageRoom ? S_OK : E_FAIL);
    EXPECT_EQ(!m_events->messages.empty(), c.shown);
    EXPECT_EQ(history().size() == rows + 1, c.stored);
  }
}

// ---- the router -------------------------------------------------------------------------

TEST(GroupPushCodecTest, TakenSubCommandsAndTheirFields) {
  EXPECT_TRUE(groupsession::IsGroupPush(0xFF06));
  EXPECT_TRUE(groupsession::IsGroupPush(0xFF41));
  // The accepted numbers do not form one closed range: 0xFF0C, 0xFF0F and 0xFF17 lie between the
  // two accepted ones above and are still refused.
  for (const WORD gap : {0xFF0C, 0xFF44, 0xFF45, 0xFF0F, 0xFF17, 0xFF05})
    EXPECT_FALSE(groupsession::IsGroupPush(gap)) << std::hex << gap;

  // Creates a codec for the sub-command and returns the decoded fields, or null if decoding fails,
  // so refused input can be tested like a boolean.
  const auto decode = [](WORD sub, const QByteArray& bytes) {
    ComPtr<IProtocolParseBase> codec;
    ComPtr<IBaseData> body;
    EXPECT_EQ(CPacketFieldCoder::Create<groupsession::GroupPushCodec>(codec.Put(), sub), S_OK);
    CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
    return SUCCEEDED(codec->Decode(buffer.GetBuffer(), body.Put(), nullptr)) ? body : ComPtr<IBaseData>();
  };
  // 0xFF0D with operation 5 has neither Uin; the group name is there only when bytes remain.
  const ComPtr<IBaseData> notice = decode(0xFF0D, QByteArray("\x01\x05text\0", 7));
  ASSERT_TRUE(notice);
  DWORD uin = 0;
  QString name;
  // The field has to be absent, not zero: a reader tells from the failing call that this operation
  // names no user.
  EXPECT_TRUE(FAILED(notice->GetDword(u"dwAdminUin", &uin)));
  EXPECT_TRUE(FAILED(notice->GetDword(u"dwJoinMemUin", &uin)));
  EXPECT_FALSE(BaseData::GetStr(notice.get(), u"strGroupNameEx", name));
  // Operation 2 puts a Uin in front of the text. The bytes are 01 02, then 00 00 10 92 for 4242,
  // then "x" and "name", each closed by a zero byte.
  QByteArray named("\x01\x02", 2);
  PutDword(named, 4242);
  named.append("x\0name\0", 7);
  const ComPtr<IBaseData> joined = decode(0xFF0D, named);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->GetDword(u"dwJoinMemUin", &uin), S_OK);
  EXPECT_EQ(uin, 4242u);
  EXPECT_TRUE(BaseData::GetStr(joined.get(), u"strGroupNameEx", name));
  EXPECT_EQ(name, u"name"_s);
  // A message push whose stated length runs past the body is refused.
  QByteArray truncated(21, '\0');
  // The 21 zero bytes fill the fixed fields in front of the length. The length then claims 100
  // bytes although none follow.
  PutDword(truncated, 100);
  EXPECT_FALSE(decode(0xFF06, truncated));
}

// The three refusals differ in cause: a missing header is E_INVALIDARG, while a sub-command that
// is not taken and a body too short to decode both give E_FAIL.
TEST(GroupRouterTest, RefusesWhatItDoesNotTake) {
  const auto router = groupsession::CGroupTOCProtocolCenter::Make();
  ComPtr<IBaseData> header;
  ASSERT_TRUE(BaseData::CreateData(header.Put()));
  CBuffer empty;
  EXPECT_EQ(router->OnReceive(0xFF06, nullptr, empty.GetBuffer()), E_INVALIDARG);
  EXPECT_EQ(router->OnReceive(0xFF0C, header.get(), empty.GetBuffer()), E_FAIL);
  EXPECT_EQ(router->OnReceive(0xFF06, header.get(), empty.GetBuffer()), E_FAIL);
  // A discussion notice is not the group manager's: dropped after refreshing the discussion.
  QByteArray discussion("\x02", 1);
  // The leading kind byte is 2 for a discussion, where PushBody writes 1 for a group. The
  // discussion's number, 9, follows.
  PutDword(discussion, 9);
  CBuffer body(discussion.constData(), DWORD(discussion.size()));
  // S_FALSE is a success code, so the test compares the exact value; SUCCEEDED could not tell a
  // dropped notice from one passed on.
  EXPECT_EQ(router->OnReceive(0xFF0E, header.get(), body.GetBuffer()), S_FALSE);
  EXPECT_EQ(router->OnListUpdate(1, nullptr), 1);
  EXPECT_EQ(router->OnListUpdate(3, nullptr), 1);
}

}  // namespace
