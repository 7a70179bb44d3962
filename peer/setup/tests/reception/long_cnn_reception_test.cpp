// The reception of a peer's request: who may ask, which application hears of it, adoption
// during the offer, and the quiet ends (nothing sent to the requester).
#include <gtest/gtest.h>

#include <map>

#include "../connection/fake_smart_channel.h"
#include "../support/handshake_fakes.h"
#include "connection/long_connection_mgr.h"
#include "interfaces/contact_relation.h"
#include "interfaces/long_connection.h"
#include "interfaces/sessions.h"
#include "reception/long_cnn_reception.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/core/test_core.h"

namespace peer_test {
namespace {

using namespace Qt::StringLiterals;

constexpr GUID kPicture = "{6A1D5C52-3E1B-4F0C-9C3D-2B7E4A9F1C10}"_guid;
// For a requester who is no buddy, these applications depend on the flags of the temporary
// session: the rows below admit 65 with flag 4, 66 and 6B with flag 2, and 78 with flag 8.
constexpr GUID kTempApp65 = "{00000000-0000-0000-0000-000000000065}"_guid;
constexpr GUID kTempApp66 = "{00000000-0000-0000-0000-000000000066}"_guid;
constexpr GUID kTempApp6B = "{00000000-0000-0000-0000-00000000006B}"_guid;
constexpr GUID kTempApp78 = "{78418DE1-4726-47BD-BB23-56429C4ADFA1}"_guid;
constexpr GUID kUnlisted = "{11111111-2222-3333-4444-555555555555}"_guid;
// Every push in these tests uses this one session id, so a request left parked by one push would
// show up in the check after the next.
constexpr DWORD kSession = 31;

class FakeRelations final : public ComObject<FakeRelations, SingleThreadCount, IIMContactRelationMgr> {
 public:
  std::map<DWORD, DWORD> types;
  // An unknown uin is a successful answer of kNone and not a failed lookup, so strangers are
  // refused because of their relation. Asking with contains first keeps the query from adding an
  // entry to the map.
  HRESULT GetRelationType(DWORD uin, DWORD* type) override {
    *type = types.contains(uin) ? types[uin] : RelationType::kNone;
    return S_OK;
  }
  HRESULT SetRelationType(DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT GetContactsByRelation(DWORD, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT AddBuddy(DWORD, IBaseData*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT DeleteBuddy(DWORD, IBaseData*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT AcceptBuddyRequest(DWORD, IBaseData*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT RefuseBuddyRequest(DWORD, IBaseData*, IKeyedSinkBase*) override { return E_NOTIMPL; }

 private:
  // The private destructor rules out stack instances and a plain delete, which leaves the object's
  // end to the reference count in the base; the friend line gives that base access.
  friend class ComObject<FakeRelations, SingleThreadCount, IIMContactRelationMgr>;
  ~FakeRelations() override = default;
};

// A temporary session reporting its flag byte.
class FakeTempSession final : public ComObject<FakeTempSession, SingleThreadCount, ITempSession> {
 public:
  LONG flags = 0;
  HRESULT GetSessionInfo(IBaseData**) override { return E_NOTIMPL; }
  HRESULT Reserved2() override { return E_NOTIMPL; }
  HRESULT GetSessionState(LONG* state) override {
    *state = flags;
    return S_OK;
  }
  HRESULT SendMsg(IIMMsgPack*, DWORD, ISendResultSink*) override { return E_NOTIMPL; }
  HRESULT RemoveSendSink(ISendResultSink*) override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }

 private:
  friend class ComObject<FakeTempSession, SingleThreadCount, ITempSession>;
  ~FakeTempSession() override = default;
};

class FakeTempSessions final : public ComObject<FakeTempSessions, SingleThreadCount, ITempSessionMgr> {
 public:
  std::map<DWORD, LONG> flagsByUin;
  // The session is looked up by the "dwToUin" of the info passed in. A missing field and an
  // unlisted uin both give E_FAIL with a null session, which is how a test says that no temporary
  // session exists.
  HRESULT GetSession(IBaseData* info, ITempSession** session) override {
    DWORD uin = 0;
    *session = nullptr;
    if (FAILED(info->GetDword(u"dwToUin", &uin)) || !flagsByUin.contains(uin)) return E_FAIL;
    // Each lookup makes a new session with a copy of the flags as they are now, so later changes
    // to the map do not reach sessions already handed out. Detach passes the one reference on to
    // the caller.
    auto made = FakeTempSession::Make();
    made->flags = flagsByUin[uin];
    *session = made.Detach();
    return S_OK;
  }
  HRESULT SetRefuseMsg(DWORD) override { return E_NOTIMPL; }
  HRESULT GetRefuseMsg(DWORD*) override { return E_NOTIMPL; }

 private:
  friend class ComObject<FakeTempSessions, SingleThreadCount, ITempSessionMgr>;
  ~FakeTempSessions() override = default;
};

// An application's handler: records each offer and, when asked to, adopts the request.
class RecordingHandler final : public ComObject<RecordingHandler, SingleThreadCount, ILongCnnRequestHandler> {
 public:
  // The GUID is copied and the context is held by a counted pointer, so a test can still read both
  // after the push has returned.
  struct Offer {
    GUID application;
    DWORD session;
    DWORD requester;
    ComPtr<IBaseData> context;
  };
  std::vector<Offer> offers;
  // While this is null the handler only records. Setting it makes the handler claim the request
  // from inside the callback.
  ComPtr<ILongConnectionMgr> adoptWith;
  ComPtr<ILongConnection> adopted;

  HRESULT OnLongCnnRequest(const GUID* application, DWORD session, DWORD requester, IBaseData* context) override {
    offers.push_back({*application, session, requester, context});
    // Passing the session id asks the connection manager for the request parked under it. This has
    // to happen during the callback, since the reception ignores a request that nobody has adopted
    // once the offer is over. The result is dropped because the tests look at the adopted pointer
    // instead.
    if (adoptWith) (void)adoptWith->CreateLongConnection(0, adopted.Put(), 0, session);
    // The answer is the same whether or not the request was adopted, so the reception cannot learn
    // that from the handler's result.
    return S_OK;
  }

 private:
  friend class ComObject<RecordingHandler, SingleThreadCount, ILongCnnRequestHandler>;
  ~RecordingHandler() override = default;
};

// A real reception and a real connection manager run here on fake services. A push goes through
// Push into OnReceive, on to the handlers registered with the core, and the outcome is read from
// the offers, from the calls the handshaker recorded and from what is still parked.
class ReceptionTest : public ::testing::Test {
 protected:
  ReceptionTest() {
    peerway::ConnectionEnvironment environment;
    // The connection manager gets no services at all, so nothing in these tests may depend on one
    // it would look up itself.
    environment.services = [](REFIID, void** out) {
      *out = nullptr;
      return E_NOINTERFACE;
    };
    environment.makeSmartChannel = [](ISmartChannelSetup** setup) {
      // The fake made here is a temporary whose own reference ends with the statement; the
      // reference taken by QueryInterface is what keeps the channel alive for the caller.
      return FakeSmartChannel::Make()->QueryInterface(uuidof<ISmartChannelSetup>(), reinterpret_cast<void**>(setup));
    };
    connections = CLongConnectionMgr::Make(environment, WORD(1));
    // The source captures the fixture and reads its members on each call, so a test can take a
    // service away after the reception has been built.
    reception = CLongCnnReception::Make([this](REFIID riid, void** out) -> HRESULT {
      // Once a test has reset the handshake manager, this id matches none of the lines and ends in
      // E_NOINTERFACE like an unknown service.
      if (riid == uuidof<IHandShakeMgr>() && handShakes) return handShakes->QueryInterface(riid, out);
      if (riid == uuidof<ILongConnectionMgr>()) return connections->QueryInterface(riid, out);
      if (riid == uuidof<IIMContactRelationMgr>()) return relations->QueryInterface(riid, out);
      if (riid == uuidof<ITempSessionMgr>()) return tempSessions->QueryInterface(riid, out);
      *out = nullptr;
      return E_NOINTERFACE;
    });
  }

  // A handler taking the applications `listed` ("strGuidApp" texts).
  ComPtr<RecordingHandler> Register(const QStringList& listed) {
    auto handler = RecordingHandler::Make();
    ComPtr<IBaseData> config;
    ComPtr<IBaseArray> info;
    (void)BaseData::CreateData(config.Put());
    // The configuration has the shape of an extension's registration: an array "info" with one
    // item per application, each naming it in "strGuidApp".
    config->CreateArray(u"info", info.Put());
    for (const QString& text : listed) {
      ComPtr<IBaseData> item;
      info->CreateData(item.Put());
      item->SetStr(u"strGuidApp", BaseData::Wide(text));
    }
    // The cast picks the interface that belongs to the id registered, so the pointer stored is the
    // right one for callers that ask by that id.
    core.registerExtension(uuidof<ILongCnnRequestHandler>(), static_cast<ILongCnnRequestHandler*>(handler.get()),
                           config.get());
    return handler;
  }
  // ToString gives 38 characters with braces; taking 36 from position 1 leaves the bare text, for
  // kPicture "6A1D5C52-3E1B-4F0C-9C3D-2B7E4A9F1C10".
  static QString Bare(const GUID& application) { return application.ToString().mid(1, 36); }

  // A request push from `requester` for `application`, taken over by a fresh handshaker.
  HRESULT Push(const GUID& application, DWORD requester, DWORD subCommand = 0xff11) {
    // The closure stays stored in the fake after Push has returned, so it must capture its values
    // by copy; references to the parameters would dangle.
    handShakes->prepare = [=](FakeSmartHandShaker& shaker) {
      shaker.application = application;
      shaker.sessionId = kSession;
      shaker.peerUin = requester;
      shaker.incomingRequest = NewRequest();
      (void)BaseData::CreateData(shaker.incomingContext.Put());
      // The mark has no meaning to the reception. It lets a test recognise in the offer the very
      // context that the handshake delivered.
      shaker.incomingContext->SetDword(u"dwContextMark", 5);
    };
    CBuffer body("body", 4);
    ComPtr<IBaseData> header;
    (void)BaseData::CreateData(header.Put());
    // The requester is named in the push header as well as in the handshaker. A requester of 0
    // produces the case without a sender.
    header->SetDword(u"dwFromUin", requester);
    return reception->OnReceive(subCommand, header.get(), body.GetBuffer());
  }
  static ComPtr<IBaseData> NewRequest() {
    ComPtr<IBaseData> request;
    (void)BaseData::CreateData(request.Put());
    request->SetDword(u"dwSessionId", kSession);
    return request;
  }
  // The only probe is to try to adopt the request, so a true answer also takes it out. Ask at most
  // once per push.
  bool StillParked() {
    ComPtr<ILongConnection> connection;
    return SUCCEEDED(connections->CreateLongConnection(0, connection.Put(), 0, kSession));
  }

  // Members are destroyed in reverse order, so the reception goes first, then the connection
  // manager, then the fakes they query, and the core last. The constructor body runs after all
  // initialisers, so the fakes exist by the time they can be asked for.
  testing_core::TestCore core{{}};
  ComPtr<FakeHandShakeMgr> handShakes = FakeHandShakeMgr::Make();
  ComPtr<FakeRelations> relations = FakeRelations::Make();
  ComPtr<FakeTempSessions> tempSessions = FakeTempSessions::Make();
  ComPtr<CLongConnectionMgr> connections;
  ComPtr<CLongCnnReception> reception;
};

TEST_F(ReceptionTest, OnlyBuddiesAndAdmittedTemporarySessionsReachTheApplication) {
  ASSERT_TRUE(core.started());
  const auto handler = Register(
      {Bare(kPicture), Bare(kTempApp65), Bare(kTempApp66), Bare(kTempApp6B), Bare(kTempApp78), Bare(kUnlisted)});
  struct Row {
    const char* name;
    DWORD requester;
    DWORD relation;
    LONG tempFlags;  // -1: no temporary session
    GUID application;
    bool offered;
  };
  // Each row has a requester of its own because the relation and flag maps are never emptied
  // between rows. With a shared uin, the flag 8 of one row would still admit a later row that sets
  // -1.
  const Row rows[] = {
      {"buddy", 501, RelationType::kBuddy, -1, kPicture, true},
      {"one-way buddy", 502, 2, -1, kPicture, true},
      {"stranger", 503, RelationType::kNone, -1, kPicture, false},
      {"self is no buddy", 504, RelationType::kSelf, -1, kPicture, false},
      {"temporary session, flag 8", 505, RelationType::kNone, 8, kTempApp78, true},
      {"temporary session, flag 4 for the flag-8 application", 506, RelationType::kNone, 4, kTempApp78, false},
      {"temporary session, flag 4", 507, RelationType::kNone, 4, kTempApp65, true},
      {"temporary session, flag 2", 508, RelationType::kNone, 2, kTempApp66, true},
      {"temporary session, flag 2, second application", 509, RelationType::kNone, 2 | 1, kTempApp6B, true},
      {"temporary session, every flag, another application", 510, RelationType::kNone, 0xFF, kUnlisted, false},
      // Without a sender there is nobody whose relation could be checked.
      {"no sender", 0, RelationType::kBuddy, 0xFF, kTempApp65, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // One handler serves all rows, so its record is emptied to make the count belong to this push
    // alone.
    handler->offers.clear();
    relations->types[row.requester] = row.relation;
    // A value of -1 leaves the uin out of the map, so the session lookup fails; a session with
    // flags 0 would be a different case.
    if (row.tempFlags >= 0) tempSessions->flagsByUin[row.requester] = row.tempFlags;
    // A refused request also returns S_OK: the push counts as handled, and the refusal shows only
    // in the missing offer.
    EXPECT_EQ(Push(row.application, row.requester), S_OK);
    // This must be an ASSERT, since the checks below index the first offer.
    ASSERT_EQ(handler->offers.size(), row.offered ? 1u : 0u);
    // Unadopted: ignored when offered; untouched (left to the collection) when not.
    const QStringList sent =
        row.offered ? QStringList{u"AcceptIncoming"_s, u"Ignore"_s} : QStringList{u"AcceptIncoming"_s};
    // The handshaker accepts the incoming request before the requester is judged, as
    // "AcceptIncoming" appears in both lists. Only "Ignore" depends on the offer.
    EXPECT_EQ(handShakes->last()->calls, sent);
    EXPECT_FALSE(StillParked());
    if (!row.offered) continue;
    EXPECT_EQ(handler->offers[0].application, row.application);
    EXPECT_EQ(handler->offers[0].session, kSession);
    EXPECT_EQ(handler->offers[0].requester, row.requester);
    DWORD mark = 0;
    ASSERT_TRUE(handler->offers[0].context);
    EXPECT_EQ(handler->offers[0].context->GetDword(u"dwContextMark", &mark), S_OK);
    EXPECT_EQ(mark, 5u);
  }
}

TEST_F(ReceptionTest, AHandlerAdoptsTheRequestWhileItIsOffered) {
  const auto handler = Register({Bare(kPicture)});
  handler->adoptWith = connections;
  relations->types[77] = RelationType::kBuddy;
  ASSERT_EQ(Push(kPicture, 77), S_OK);
  ASSERT_TRUE(handler->adopted);
  // The absence of "Ignore" shows that the reception noticed the adoption and left the handshake
  // to its new owner.
  EXPECT_EQ(handShakes->last()->calls, QStringList{u"AcceptIncoming"_s});
  ComPtr<ILongConnectionConfig> config;
  DWORD target = 0;
  ASSERT_EQ(handler->adopted->GetConfig(config.Put()), S_OK);
  // The target was never set by the test; the adopted connection has it from the request, whose
  // requester was 77.
  EXPECT_EQ(config->GetTargetUin(&target), S_OK);
  EXPECT_EQ(target, 77u);
  // Accepting the adopted connection answers through the same handshaker that took the push in, so
  // its record continues with "Reply".
  EXPECT_EQ(handler->adopted->Accept(0, nullptr), S_OK);
  EXPECT_EQ(handShakes->last()->calls.last(), u"Reply"_s);
}

TEST_F(ReceptionTest, TheApplicationIsMatchedByItsBareGuidInAnyCase) {
  const auto lower = Register({Bare(kPicture).toLower()});
  // The listed text is compared as text and not parsed as a GUID: lower case still matches, but
  // the two braces make the same id a different string.
  const auto braced = Register({kPicture.ToString()});
  const auto other = Register({Bare(kUnlisted)});
  relations->types[77] = RelationType::kBuddy;
  ASSERT_EQ(Push(kPicture, 77), S_OK);
  EXPECT_EQ(lower->offers.size(), 1u);
  EXPECT_TRUE(braced->offers.empty());
  EXPECT_TRUE(other->offers.empty());
}

TEST_F(ReceptionTest, ARequestNoApplicationTakesIsDroppedUnparked) {
  const auto handler = Register({Bare(kUnlisted)});
  // The requester is a buddy, so the relation check passes and the missing application is the only
  // reason left for the drop.
  relations->types[77] = RelationType::kBuddy;
  EXPECT_EQ(Push(kPicture, 77), S_OK);
  EXPECT_TRUE(handler->offers.empty());
  EXPECT_EQ(handShakes->last()->calls, QStringList{u"AcceptIncoming"_s});
  EXPECT_FALSE(StillParked());
}

TEST_F(ReceptionTest, OtherPushesAndMissingPartsEndEarly) {
  const auto handler = Register({Bare(kPicture)});
  relations->types[77] = RelationType::kBuddy;
  // A wrong sub-command is refused before any handshaker is made, which the empty list confirms.
  EXPECT_EQ(Push(kPicture, 77, 0xff12), E_INVALIDARG);
  EXPECT_TRUE(handShakes->made.empty());
  // The handshake manager declines: the push is done with.
  handShakes->answer = S_FALSE;
  EXPECT_EQ(Push(kPicture, 77), S_OK);
  handShakes->answer = E_FAIL;
  EXPECT_EQ(Push(kPicture, 77), E_FAIL);
  // Each answer is put back to S_OK before the next one is made to fail, so every E_FAIL has a
  // single cause.
  handShakes->answer = S_OK;
  handShakes->preset.acceptIncoming = E_FAIL;
  EXPECT_EQ(Push(kPicture, 77), E_FAIL);
  handShakes->preset.acceptIncoming = S_OK;
  // This failure comes after the incoming request has been accepted. The reception must then leave
  // no sink on the handshaker, which is checked below.
  handShakes->preset.info = E_FAIL;
  EXPECT_EQ(Push(kPicture, 77), E_FAIL);
  EXPECT_TRUE(handShakes->last()->sinks.empty());
  EXPECT_TRUE(handler->offers.empty());
  handShakes.reset();
  // Without a handshake manager the push ends in E_FAIL, here even with neither header nor body.
  EXPECT_EQ(reception->OnReceive(0xff11, nullptr, nullptr), E_FAIL);
}

TEST_F(ReceptionTest, ThePushReceiverFindsTheReceptionThroughItsExtension) {
  ComPtr<IUnknown> provider;
  ASSERT_EQ(reception->GetExtension(uuidof<ICSReceiverSink>(), GUID_NULL, nullptr, provider.Put()), S_OK);
  // Comparing the pointers proves that the provider is the reception itself and not a helper
  // object made for the call.
  EXPECT_EQ(provider.As<ICSReceiverSink>().get(), static_cast<ICSReceiverSink*>(reception.get()));
  // The reception calls request handlers but does not offer itself as one, so asking it for that
  // extension must fail.
  EXPECT_EQ(reception->GetExtension(uuidof<ILongCnnRequestHandler>(), GUID_NULL, nullptr, provider.Put()), E_FAIL);
  EXPECT_TRUE(reception.As<IIMObject>());
}

}  // namespace
}  // namespace peer_test
