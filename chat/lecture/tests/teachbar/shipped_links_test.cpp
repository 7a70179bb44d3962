// The lecture room's shipped link sets (teaching bar, gift dialog, member list) answer the own
// Uin and names from the look-up they are given, not from wherever the process's core points.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "gift/gift_services.h"
#include "interfaces/im_center.h"
#include "members/member_services.h"
#include "shared/service_source.h"
#include "teachbar/teach_bar_links.h"
#include "testing/stubs/fake_im_center.h"

using namespace Qt::StringLiterals;

namespace {

constexpr DWORD kOwnUin = 73012;

// Signed in as kOwnUin with the account "teacher"; no other service.
ServiceSource SignedInAsTeacher() {
  auto center = testing_stubs::FakeImCenter::Make();
  center->uin = kOwnUin;
  center->account = u"teacher"_s;
  return [center](REFIID riid, void** service) -> HRESULT {
    return riid == uuidof<IIMCenter>() ? center->QueryInterface(riid, service) : E_NOINTERFACE;
  };
}

struct LinkSet {
  std::string name;
  std::function<DWORD()> selfUin;
  std::function<QString(DWORD)> nameOf;
};

TEST(LectureShippedLinks, TheOwnUinAndNamesComeThroughTheGivenLookUp) {
  const ServiceSource services = SignedInAsTeacher();
  const auto teachBar = lecture::teachbar::ShippedTeachBarLinks(services);
  const auto gifts = talkpane::gift::CoreGiftServices(services);
  const auto members = talkpane::members::CoreMemberServices(services);
  const std::vector<LinkSet> sets = {
      {"teaching bar", teachBar.selfUin, teachBar.contactName},
      {"gift dialog", [gifts] { return gifts->SelfUin(); }, [gifts](DWORD uin) { return gifts->Name(uin); }},
      {"member list", [members] { return members->SelfUin(); }, [members](DWORD uin) { return members->Name(uin); }},
  };
  for (const LinkSet& set : sets) {
    SCOPED_TRACE(set.name);
    EXPECT_EQ(set.selfUin(), kOwnUin);
    // Without a contact record the own Uin is named by the account, anybody else by the number.
    EXPECT_EQ(set.nameOf(kOwnUin), u"teacher"_s);
    EXPECT_EQ(set.nameOf(5), u"5"_s);
  }
}

}  // namespace
