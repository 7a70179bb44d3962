/*
 * Answers the gift dialog's questions from the program's running services. CoreGiftServices wraps
 * a ServiceSource, and the group and gift methods look their manager up again on each call, so
 * none of them keeps a pointer to it. A missing manager shows up as an empty list, no balance, an
 * empty address or E_FAIL. Balance and PageAddress read what the manager has now, whereas Refresh
 * asks it to update.
 */
#include "gift/gift_services.h"

#include <utility>

#include "interfaces/callback_sinks.h"
#include "interfaces/gift_mgr.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "lookkit/url_open.h"
#include "shared/base_data.h"
#include "shared/service_source.h"

namespace talkpane::gift {

namespace {

class CoreServices final : public GiftServices {
 public:
  explicit CoreServices(ServiceSource services) : m_services(std::move(services)) {}

  DWORD SelfUin() override { return ContactUtil::GetSelfUin(m_services); }
  QString Name(DWORD uin) override { return ContactUtil::GetContactName(m_services, uin); }
  std::vector<GroupMember> Members(DWORD group) override {
    std::vector<GroupMember> members;
    const auto groups = FindService<IGroupMgr>(m_services);
    ComPtr<IGroup> object;
    ComPtr<IBaseArray> list;
    // Any failure up to this point gives an empty list, while a bad entry in the loop is merely
    // skipped, so the result can be shorter than the list's count.
    if (!groups || FAILED(groups->GetGroup(group, object.Put())) || !object ||
        FAILED(object->GetMemberList(list.Put())) || !list)
      return members;
    UINT count = 0;
    (void)list->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> entry;
      // Made anew for each entry, so nothing carries over from the one before. FillReceivers
      // leaves out a member whose identity is 0.
      GroupMember member;
      if (FAILED(list->GetSubData(i, entry.Put())) || !entry) continue;
      (void)entry->GetDword(u"dwUin", &member.uin);
      (void)entry->GetDword(u"dwGroupMemIdentity", &member.identity);
      members.push_back(member);
    }
    return members;
  }
  std::optional<DWORD> Balance() override {
    const auto gifts = FindService<IGiftMgr>(m_services);
    DWORD money = 0;
    // Having no value keeps "unknown" apart from a real balance of 0, and the dialog chooses its
    // own substitute.
    if (!gifts || FAILED(gifts->GetZVMoney(&money))) return std::nullopt;
    return money;
  }
  QString PageAddress(GiftPageKind kind) override {
    const auto gifts = FindService<IGiftMgr>(m_services);
    QString address;
    if (!gifts) return address;
    // There is no default case: a new page kind needs its own branch here, or its address stays
    // empty.
    switch (kind) {
      case GiftPageKind::kGiftBox:
        (void)gifts->GetGiftBoxUrl(&address);
        break;
      case GiftPageKind::kDetails:
        (void)gifts->GetGiftDetailUrl(&address);
        break;
      case GiftPageKind::kRecharge:
        (void)gifts->GetDepositUrl(&address);
        break;
      case GiftPageKind::kCashOut:
        (void)gifts->GetWithdrawUrl(&address);
        break;
    }
    return address;
  }
  void Refresh(DWORD group, ISinkHelper* balanceReply) override {
    const auto gifts = FindService<IGiftMgr>(m_services);
    // Without the manager balanceReply is never called, so a caller must not depend on an answer.
    // The address updates take no sink, so their completion goes unreported.
    if (!gifts) return;
    (void)gifts->UpdateZVMoney(balanceReply);
    (void)gifts->UpdateGiftBoxUrl(nullptr);
    (void)gifts->UpdateGiftDetailUrl(group, nullptr);
    (void)gifts->UpdateDepositUrl(nullptr);
    (void)gifts->UpdateWithdrawUrl(nullptr);
  }
  HRESULT Present(DWORD group, DWORD room, DWORD to, DWORD gift, WORD count, ISinkHelper* reply) override {
    const auto gifts = FindService<IGiftMgr>(m_services);
    // With E_FAIL nothing was requested and `reply` is not used.
    return gifts ? gifts->PresentGifts(group, room, to, gift, count, reply) : E_FAIL;
  }
  void Open(const QString& address) override { (void)lookkit::OpenUrl(address); }

 private:
  ServiceSource m_services;
};

}  // namespace

std::shared_ptr<GiftServices> CoreGiftServices(const ServiceSource& services) {
  return std::make_shared<CoreServices>(services);
}

}  // namespace talkpane::gift
