// Add-contact notices as Kernel delivers them: a pushed notice body of the fake presence
// service, decoded by Kernel's relation manager, reaches the buddy agent through its sink and
// comes out as a stored, routed notice text.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "agent_fakes.h"
#include "agents/buddy_msg_agent.h"
#include "interfaces/contact_relation.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/info_storage.h"
#include "interfaces/storage_registry.h"
#include "shared/buffer.h"
#include "testing/core/storage_components.h"
#include "testing/login/contact_info_fakes.h"
#include "testing/login/fake_presence_service.h"

namespace agents_test {
namespace {

// The class id under which libKernel.so is asked for its relation manager; push() then reaches
// that object by its interface.
constexpr CLSID kRelationMgr = "{AE17869E-7F08-42AB-80F5-996D8BB4D7FB}"_guid;
constexpr IID kImCenter = "{968C75BB-CD9C-447C-99E0-609F0C03172D}"_guid;

// The fake info centre answers for the interface kImCenter names, while the relation manager comes
// from libKernel.so itself, so the pushed body is decoded by Kernel's own code.
std::vector<testing_core::CoreComponent> KernelComponents() {
  std::vector<testing_core::CoreComponent> components = testing_core::StorageComponents();
  components.push_back(
      {u"ImCenter"_s, testing_login::CLSID_FakeInfoImCenter, u"libzv_contact_info_fakes.so"_s, {kImCenter}});
  components.push_back({u"Relations"_s, kRelationMgr, u"libKernel.so"_s, {uuidof<IIMContactRelationMgr>()}});
  return components;
}

class ContactNoticePushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // InfoWorld lives outside the fixture, so it is reset before the core starts; otherwise state
    // left by an earlier test could show here.
    testing_login::InfoWorld() = {};
    testing_login::InfoWorld().center->uin = kSelf;
    m_core = std::make_unique<testing_core::TestCore>(
        KernelComponents(),
        std::vector<testing_core::CoreObject>{{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}});
    ASSERT_TRUE(m_core->started());
    const auto registry = m_core->service<IIMRegistry>();
    const auto storage = m_core->service<IIMInfoStorage>();
    ASSERT_TRUE(registry && storage);
    (void)registry->SetAllUserPath(BStr(m_dir.filePath(u"global.db"_s)).get());
    (void)registry->SetCurrentUserPath(BStr(m_dir.filePath(u"user.db"_s)).get());
    // Both database paths are in the registry before Init runs, and both lie in the temporary
    // directory, which is removed with the fixture.
    ASSERT_EQ(storage->Init(kSelf, 0), S_OK);
    ComPtr<IUnknown> sink;
    ASSERT_EQ(m_agent->GetExtension(uuidof<IIMBuddyNoticeEvent>(), GUID_NULL, nullptr, sink.Put()), S_OK);
    // This registration joins the two halves: without it Kernel would decode the push but have no
    // agent sink to call.
    m_core->registerExtension(uuidof<IIMBuddyNoticeEvent>(), sink.get());
    m_services.add(uuidof<IIMDataRouteCenter>(), static_cast<IIMDataRouteCenter*>(m_route.get()));
    m_context->contactNames = {{4000000001u, u"老王"_s}};
    SetPlatformTexts({{u"AskToBeAdded"_s, u"%s请求加你为好友"_s},
                      {u"Declined"_s, u"%s拒绝了你的请求"_s},
                      {u"Addtional"_s, u"附言："_s}});
  }
  // Asks the relation manager for its receiver interface and hands it the body directly. A missing
  // service or interface gives E_FAIL. The sender's number travels in the header, not in the body.
  HRESULT push(DWORD from, const QByteArray& body) {
    const auto relations = m_core->service<IIMContactRelationMgr>();
    ComPtr<ICSReceiverSink> receiver;
    if (!relations || FAILED(relations.As(receiver))) return E_FAIL;
    const auto header = NewData();
    header->SetDword(u"dwMsgFromUin", from);
    CBuffer buffer(body.constData(), DWORD(body.size()));
    return receiver->OnReceive(0xFF05, header.get(), buffer.GetBuffer());
  }

  // Declared first and so destroyed last: the directory outlives the core whose databases lie in
  // it.
  QTemporaryDir m_dir;
  std::unique_ptr<testing_core::TestCore> m_core;
  ServiceTable m_services;
  ComPtr<FakeRoute> m_route = FakeRoute::Make();
  // Members are initialised in declaration order, so the service table must stand above the
  // context and the context above the agent.
  std::shared_ptr<FakeContext> m_context = std::make_shared<FakeContext>(m_services);
  ComPtr<sundrix::agents::CBuddyMsgAgent> m_agent = sundrix::agents::CBuddyMsgAgent::Make(m_context);
};

TEST_F(ContactNoticePushTest, PushedRequestsAndRefusalsBecomeStoredRoutedTexts) {
  using testing_login::FakePresenceService;
  // Operation 2: asks to be added; operation 4: declined, with the reply.
  ASSERT_EQ(push(4000000001u, FakePresenceService::BuddyNotice(0, 2, 0, u"我是老王"_s, std::nullopt)), S_OK);
  ASSERT_EQ(push(4000000001u, FakePresenceService::BuddyNotice(0, 4, 0, u"不认识"_s, std::nullopt)), S_OK);

  ASSERT_EQ(m_route->routed.size(), 2u);
  ASSERT_EQ(m_context->saved.size(), 2u);
  // The contact's name and number fill the %s: 老王 and 4000000001 give 老王(4000000001). The line
  // break before 附言 has a space on either side in the request and none in the refusal, and the
  // comparison is exact.
  const QString texts[] = {u"老王(4000000001)请求加你为好友 \r\n 附言：我是老王"_s,
                           u"老王(4000000001)拒绝了你的请求\r\n附言：不认识"_s};
  for (size_t i = 0; i < 2; ++i) {
    IBaseData* item = m_route->routed[i].item.get();
    EXPECT_EQ(m_route->routed[i].route, u"system"_s);
    EXPECT_EQ(Str(item, u"key"), u"4000000001"_s);
    EXPECT_EQ(Str(item, u"subtype"), u"3"_s);
    // One element without a link: the whole notice, attached message included, is a single plain
    // text.
    EXPECT_EQ(ElementsOf(PackOf(item).get()), std::vector<Element>{{texts[i]}});
    EXPECT_EQ(m_context->saved[i].list, 101u);
  }
}

}  // namespace
}  // namespace agents_test
