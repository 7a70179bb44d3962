// The hover cards' services over the platform core: every call looks its service up anew.
#include <utility>

#include "calendar/birthday_util.h"
#include "cards/card_services.h"
#include "interfaces/contact_info.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/display_files.h"
#include "kernel/web/misc_util.h"
#include "kernel/web/web_entry.h"
#include "list/head_files.h"
#include "list/list_services.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "storage/config.h"
#include "storage/file_view.h"

namespace homedeck::cards {
namespace {

// Keeps nothing but the service source, so no interface pointer outlives a call. A service that
// cannot be found turns into an empty optional or a call that does nothing, so the cards need no
// error handling of their own.
class CoreCardServices final : public CardServices {
 public:
  explicit CoreCardServices(ServiceSource services) : m_services(std::move(services)) {}

  bool HasContactInfo() override { return bool(FindService<IContactInfoCore>(m_services)); }
  // Yields nothing when the service is absent, the query fails, or it succeeds without handing
  // back a record. Once there is a record, each field is read on its own and its result ignored: a
  // missing field leaves that member as CardContact initialised it and does not lose the others.
  std::optional<CardContact> ContactInfo(DWORD uin) override {
    const auto info = FindService<IContactInfoCore>(m_services);
    ComPtr<IBaseData> record;
    if (!info || FAILED(info->GetContactInfo(uin, 1, record.Put())) || !record) return std::nullopt;
    CardContact contact;
    (void)BaseData::GetStr(record.get(), u"strName", contact.name);
    (void)record->GetByte(u"cGender", &contact.gender);
    (void)record->GetWord(u"wHeadIndex", &contact.headIndex);
    (void)record->GetDword(u"dwCity", &contact.city);
    (void)record->GetDword(u"dwStockYears", &contact.stockYears);
    (void)record->GetDword(u"dwInvestExperience", &contact.investFlags);
    return contact;
  }
  // Nothing comes back to the caller from here; ContactInfo has to be called again to read what
  // has become available since.
  void RequestContactInfo(DWORD uin) override {
    // The rich fields the card shows come with the full information request.
    if (const auto info = FindService<IContactInfoCore>(m_services)) (void)info->UpdateRichInfo(uin, nullptr);
  }
  QString Remark(DWORD uin) override { return list::Remark(m_services, uin); }
  QString AreaFullName(DWORD city) override { return MiscUtilKernel::GetAreaFullName(city); }
  QString HeadFile(DWORD uin, WORD headIndex) override { return ContactHeadFile(m_services, uin, headIndex); }
  QString GroupHeadFile(DWORD group) override { return homedeck::GroupHeadFile(m_services, group); }
  DWORD SelfUin() override { return ContactUtil::GetSelfUin(m_services); }
  // Reuses the birthday arithmetic: the given year is treated as a birth year and the resulting
  // age is the count of years.
  int YearsSince(int year) override { return AgeFromBirthYear(year); }
  QString Text(const QString& key) override { return DOR::LoadStringW(key); }

  // Takes two steps, first the group object and then its info record. Failure of either gives an
  // empty optional, whereas an unreadable name or notice still gives a group.
  std::optional<CardGroup> Group(DWORD group) override {
    const auto groups = FindService<IGroupMgr>(m_services);
    ComPtr<IGroup> object;
    if (!groups || FAILED(groups->GetGroup(group, object.Put())) || !object) return std::nullopt;
    ComPtr<IBaseData> info;
    if (FAILED(object->GetInfo(info.Put())) || !info) return std::nullopt;
    CardGroup facts;
    (void)BaseData::GetStr(info.get(), u"strGroupName", facts.name);
    (void)BaseData::GetStr(info.get(), u"strGroupGonggao", facts.notice);
    return facts;
  }

  // Registers without a config object. Removal names the same point and sink, so the caller has to
  // keep the sink pointer until then.
  bool RegisterExtension(REFGUID point, IUnknown* sink) override {
    return CsCmd::RegisterExtension(point, nullptr, sink) != FALSE;
  }
  bool UnregisterExtension(REFGUID point, IUnknown* sink) override {
    return CsCmd::UnregisterExtension(point, sink) != FALSE;
  }

  void ShowSelfInfo() override {
    if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->ShowOwnProfile();
  }
  void ShowContactInfo(DWORD uin, LONG showRemark) override {
    if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->ShowContactInfo(uin, showRemark);
  }
  // The group card's name click passes page 0; the arguments after the group number stay zero or
  // empty.
  void ShowGroupOption(LONG page, DWORD group) override {
    if (const auto manager = FindService<IHomedeckMgr>(m_services))
      (void)manager->ShowGroupOption(page, group, 0, {}, {}, 0);
  }
  void GotoSelfPage() override { (void)Util::Web::GotoSelfPage(m_services); }
  void GotoUserPage(DWORD uin) override { (void)Util::Web::GotoUserPage(m_services, uin); }
  void GotoMiniBlog(DWORD uin) override { (void)Util::Web::GotoMiniBlog(m_services, uin); }

  // Screen coordinates, which the cards compare directly with window rectangles. Zero
  // initialisation makes the result (0, 0) if the position cannot be read.
  CPoint PointerPos() override {
    POINT point{};
    (void)GetCursorPos(&point);
    return point;
  }

 private:
  ServiceSource m_services;
};

}  // namespace

// Shared ownership lets a card keep the services alive for as long as it exists.
std::shared_ptr<CardServices> NewCoreCardServices(ServiceSource services) {
  return std::make_shared<CoreCardServices>(std::move(services));
}

}  // namespace homedeck::cards
