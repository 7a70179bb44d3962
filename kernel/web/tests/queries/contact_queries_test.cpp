// Contact queries over the real contact-information manager, a fake server and stand-ins for
// the own Uin and the buddies: name fall-backs and the request they start, typed record reads,
// the strangers of a list, and the fall-backs without any service.
#include <gtest/gtest.h>

#include "../../../contacts/tests/info/info_fixture.h"
#include "array_values.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "services/service_source.h"
#include "testing/login/service_replies.h"

namespace {

using namespace info_test;
namespace fake = testing_login;
using queries_test::Values;

using ContactQueriesTest = InfoTest;
// The running test core, looked up as Kernel looks it up.
const ServiceSource kCore = kernel::PlatformService;

// Checks what the contact queries return before a record is known, after the server has supplied
// it, and when there are no services at all. The fixture tests go through the running core: a name
// query for a stranger starts a request, the scripted reply fills the record, and later queries
// read it. The fall-back tests pass an empty service source, so every result comes from the
// queries' own defaults.
TEST_F(ContactQueriesTest, UnknownStrangerGivesItsNumberAndIsRequestedOnce) {
  EXPECT_EQ(ContactUtil::GetContactName(kCore, 30001), u"30001"_s);
  const auto* request = m_service.next(17, 0);
  ASSERT_TRUE(request);
  // The last four bytes are the number in big-endian order: 0x7531 is 30001.
  EXPECT_EQ(request->body, QByteArray::fromHex("0001"
                                               "00007531"));
  // Neither the remark nor the own Uin ask the server.
  EXPECT_EQ(ContactUtil::GetRemarkName(kCore, 30002), u"30002"_s);
  EXPECT_EQ(ContactUtil::GetContactName(kCore, kSelf), QString::number(kSelf));
  EXPECT_EQ(m_service.count(17, 0), 1);
  // 255 is the answer while no record is known; the reply below changes it to 2.
  EXPECT_EQ(ContactUtil::GetContactGender(kCore, 30001), 255);

  // The record carries gender 2 and flags 0x21, which the checks below read back.
  m_service.answer(*request, fake::BasicInfoReply(0, {}, {{30001, 5, 2, u"老王"_s, 0x21, 3}}));
  // Polled through the remark query, which never asks the server.
  ASSERT_TRUE(testing_support::runUntil([] { return ContactUtil::GetRemarkName(kCore, 30001) == u"老王"_s; }));
  EXPECT_EQ(ContactUtil::GetContactName(kCore, 30001), u"老王"_s);
  EXPECT_EQ(ContactUtil::GetContactNameEx(kCore, 30001), u"老王"_s);
  EXPECT_EQ(ContactUtil::GetRemarkName(kCore, 30001), u"老王"_s);
  EXPECT_EQ(ContactUtil::GetContactGender(kCore, 30001), 2);
  // 0x21 contains 0x20 but not 0x40, and its low four bits are 1, which makes IsCFA true as well.
  EXPECT_TRUE(ContactUtil::HasContactFlag(kCore, 30001, 0x20));
  EXPECT_FALSE(ContactUtil::HasContactFlag(kCore, 30001, 0x40));
  EXPECT_TRUE(ContactUtil::IsCFA(kCore, 30001));
  // The name queries made after the reply were answered from the stored record, so the count is
  // still 1.
  EXPECT_EQ(m_service.count(17, 0), 1);
}

TEST_F(ContactQueriesTest, StrangersOfAList) {
  testing_login::InfoWorld().buddies = {20001, 20002};
  struct Case {
    std::initializer_list<DWORD> input;
    BOOL dropSelf;
    HRESULT result;
    std::vector<DWORD> strangers;
  };
  // Buddies are dropped, duplicates merged and the rest sorted: 30002, 20001, 30001, 30002 gives
  // 30001, 30002. The own number counts as a stranger unless dropSelf is set. When nobody is left,
  // the result is a failure code and not an empty success.
  const Case cases[] = {
      {{30002, 20001, 30001, 30002}, FALSE, S_OK, {30001, 30002}},
      {{kSelf, 30001}, TRUE, S_OK, {30001}},
      {{kSelf, 30001}, FALSE, S_OK, {kSelf, 30001}},
      {{20001, 20002}, FALSE, HRESULT(0x80070490), {}},
      {{20001, kSelf}, TRUE, HRESULT(0x80070490), {}},
  };
  for (const Case& c : cases) {
    ComPtr<IBaseArray> out;
    EXPECT_EQ(ContactUtil::GetNonBuddyList(kCore, c.dropSelf, Uins(c.input).get(), out.Put()), c.result);
    EXPECT_EQ(Values(out.get()), c.strangers);
  }
  ComPtr<IBaseArray> out;
  // An empty input is an invalid argument, unlike a filled list whose entries are all filtered
  // out.
  EXPECT_EQ(ContactUtil::GetNonBuddyList(kCore, FALSE, Uins({}).get(), out.Put()), E_INVALIDARG);
  EXPECT_EQ(ContactUtil::GetNonBuddyList(kCore, FALSE, nullptr, out.Put()), E_INVALIDARG);
  EXPECT_EQ(ContactUtil::GetNonBuddyList(kCore, FALSE, Uins({1}).get(), nullptr), E_INVALIDARG);
}

TEST(ContactQueriesFallBacks, WithoutServices) {
  const ServiceSource noServices;
  EXPECT_EQ(ContactUtil::GetSelfNetType(noServices), 0);
  EXPECT_FALSE(ContactUtil::IsBlocked(noServices, 30001));
  EXPECT_EQ(ContactUtil::GetContactGender(noServices, 30001), 255);
  EXPECT_FALSE(ContactUtil::HasContactFlag(noServices, 30001, 0xFFFFFFFF));
  EXPECT_EQ(ContactUtil::GetContactIMProtocol(noServices, 30001), 0);
  EXPECT_EQ(ContactUtil::MarkContactTempOnline(noServices, 30001), E_FAIL);
  EXPECT_EQ(ContactUtil::GetContactName(noServices, 30001), u"30001"_s);
  // This number is above the signed 32-bit range; formatted as signed it would read -294967296.
  EXPECT_EQ(ContactUtil::GetContactName(noServices, 4000000000u), u"4000000000"_s);
  EXPECT_EQ(ContactUtil::GetRemarkName(noServices, 30001), u"30001"_s);
  EXPECT_EQ(ContactUtil::GetDiscussName(noServices, 7), u"普通讨论组"_s);
  EXPECT_FALSE(ContactUtil::IsDiscussNameEmpty(noServices, 7));
  EXPECT_EQ(ContactUtil::GetDiscussMsgRecvType(noServices, 7), 0u);
  // Starts with an entry to show that the set is emptied even though the call fails.
  std::set<DWORD> ids = {1};
  EXPECT_FALSE(ContactUtil::GetDiscussIdList(noServices, 30001, ids));
  EXPECT_TRUE(ids.empty());
  // The plain member name stays empty, while the show name below falls back to the number.
  EXPECT_EQ(ContactUtil::GetDiscussMemberName(noServices, 7, 30001), QString());
  EXPECT_EQ(ContactUtil::GetDiscussMemberShowName(noServices, 7, 30001), u"30001"_s);
  EXPECT_EQ(ContactUtil::GetDiscussMemberStatus(noServices, 7, 30001), 0);
  EXPECT_EQ(ContactUtil::GetDiscussMemberHeadIndex(noServices, 7, 30001), 0);
  EXPECT_EQ(ContactUtil::CreateDiscuss(noServices, nullptr, nullptr), E_INVALIDARG);
  // With a member list the call succeeds even without services and with a null last argument; only
  // the missing list above is refused.
  EXPECT_EQ(ContactUtil::CreateDiscuss(noServices, Uins({30001}).get(), nullptr), S_OK);
}

// The low four bits are compared as a value and not tested bit by bit: 0x11 has the low value 1
// and counts, while 0xF has bit 0 set but the value 15 and does not.
TEST(ContactQueriesFallBacks, CfaFlagIsTheLowFourBits) {
  const std::pair<DWORD, BOOL> cases[] = {{1, TRUE}, {0x11, TRUE}, {0, FALSE}, {2, FALSE}, {0xF, FALSE}, {0x10, FALSE}};
  for (const auto& [flags, cfa] : cases) EXPECT_EQ(ContactUtil::InternalIsCFAFlag(flags), cfa) << flags;
}

}  // namespace
