/*
 * Adapts the client's COM services and kernel helpers to the plain interface that the information
 * dialogs use. Service-backed calls look their service up in the stored source at the time of the
 * call, so no interface pointer is kept between calls. When a service is absent, HRESULT methods
 * give E_FAIL, text comes back empty, and Remark and RelationType give nullopt. Requests pass the
 * caller's sink on, so their results come through that sink and not through the return value.
 */
#include <utility>

#include "common/time_util.h"
#include "dialogs/remark_dlg.h"
#include "info/info_services.h"
#include "interfaces/contact_finder.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/contact_remark.h"
#include "interfaces/homedeck.h"
#include "interfaces/im_center.h"
#include "interfaces/long_nick.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/display_files.h"
#include "kernel/web/misc_util.h"
#include "kernel/web/web_entry.h"
#include "list/head_files.h"
#include "port/bstr.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "storage/config.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace homedeck::info {

InfoServices::~InfoServices() = default;

namespace {

class CoreInfoServices final : public InfoServices {
 public:
  explicit CoreInfoServices(ServiceSource services) : m_services(std::move(services)) {}

  bool HasContactInfoCore() override { return bool(FindService<IContactInfoCore>(m_services)); }
  // The kind is passed on unchanged. The dialogs here ask with 1 for the head index and with 3 for
  // the full profile, so a caller must choose the kind that carries its fields.
  HRESULT ContactInfo(DWORD uin, LONG kind, IBaseData** record) override {
    const auto core = FindService<IContactInfoCore>(m_services);
    return core ? core->GetContactInfo(uin, kind, record) : E_FAIL;
  }
  HRESULT RequestContactInfo(DWORD uin, IKeyedSinkBase* sink) override {
    const auto core = FindService<IContactInfoCore>(m_services);
    return core ? core->UpdateRichInfo(uin, sink) : E_FAIL;
  }
  HRESULT UploadSelfInfo(IBaseData* info, ISinkHelper* sink) override {
    const auto core = FindService<IContactInfoCore>(m_services);
    return core ? core->UploadSelfRichInfo(info, sink) : E_FAIL;
  }

  // An absent service, a failed lookup and a record without the key all end as empty text, so a
  // caller cannot tell them from an empty signature.
  QString LongNick(DWORD uin) override {
    QString text;
    const auto nicks = FindService<ILongNickName>(m_services);
    ComPtr<IBaseData> record;
    if (nicks && SUCCEEDED(nicks->GetLongNickInfo(uin, record.Put())) && record)
      (void)BaseData::GetStr(record.get(), u"strLongNickname", text);
    return text;
  }
  HRESULT FetchLongNick(DWORD uin, IKeyedSinkBase* sink) override {
    const auto nicks = FindService<ILongNickName>(m_services);
    // The service takes a list of Uins, so the single one is wrapped in an array. E_OUTOFMEMORY
    // means that no request was sent and the sink will not be called for it.
    ComPtr<IBaseArray> uins;
    if (!nicks) return E_FAIL;
    if (!BaseData::CreateArray(uins.Put()) || !uins) return E_OUTOFMEMORY;
    (void)uins->AddDword(uin);
    return nicks->UpdateLongNicks(uins.get(), sink);
  }
  HRESULT UploadLongNick(const QString& text, ISinkHelper* sink) override {
    const auto nicks = FindService<ILongNickName>(m_services);
    // The new text travels in a fresh record under the same key that LongNick reads, so the two
    // must stay in step.
    ComPtr<IBaseData> info;
    if (!nicks) return E_FAIL;
    if (!BaseData::CreateData(info.Put()) || !info) return E_OUTOFMEMORY;
    (void)info->SetStr(u"strLongNickname", BaseData::Wide(text));
    return nicks->UploadLongNick(info.get(), sink);
  }

  std::optional<QString> Remark(DWORD uin) override {
    const auto remarks = FindService<IContactRemarkMgr>(m_services);
    // Nullopt means there is no remark service, while an empty string means the contact has no
    // readable remark. CFriendInfoView relies on the difference: it leaves its controls alone for
    // the first and offers to add a remark for the second.
    if (!remarks) return std::nullopt;
    QString text;
    ComPtr<IBaseData> record;
    if (SUCCEEDED(remarks->GetRemarkInfo(uin, record.Put())) && record)
      (void)BaseData::GetStr(record.get(), u"strRemark", text);
    return text;
  }
  std::optional<DWORD> RelationType(DWORD uin) override {
    const auto relations = FindService<IIMContactRelationMgr>(m_services);
    if (!relations) return std::nullopt;
    // The call's result is ignored, so type stays 0 if nothing is written to it. CFriendInfoView
    // hides the remark controls for 0, which makes that the outcome of such a lookup.
    DWORD type = 0;
    (void)relations->GetRelationType(uin, &type);
    return type;
  }
  bool IsBuddy(DWORD uin) override { return ContactUtil::IsBuddy(m_services, uin); }
  HRESULT FindContact(const QString& text, IKeyedSinkBase* sink) override {
    const auto finder = FindService<IContactFingerMgr>(m_services);
    return finder ? finder->FindByAccount(BStr(text).get(), sink) : E_FAIL;
  }

  DWORD SelfUin() override { return ContactUtil::GetSelfUin(m_services); }
  QString Account() override {
    const auto center = FindService<IIMCenter>(m_services);
    BStr account;
    if (!center || FAILED(center->GetAccount(account.Put()))) return {};
    return account.ToQString();
  }
  QString ContactName(DWORD uin) override { return ContactUtil::GetContactName(m_services, uin); }
  QString HeadFile(DWORD uin, WORD headIndex) override { return ContactHeadFile(m_services, uin, headIndex); }
  QString AreaName(DWORD code) override { return MiscUtilKernel::GetAreaName(code); }
  QString AreaFullName(DWORD code) override { return MiscUtilKernel::GetAreaFullName(code); }
  std::optional<std::vector<DWORD>> SubAreas(DWORD code) override {
    ComPtr<IBaseArray> list;
    // Nullopt says the list could not be had. A list with no entries gives an empty vector
    // instead.
    if (!MiscUtilKernel::GetSubAreaList(code, list.Put()) || !list) return std::nullopt;
    UINT count = 0;
    (void)list->GetCount(&count);
    std::vector<DWORD> codes;
    for (UINT i = 0; i < count; ++i) {
      DWORD value = 0;
      // An entry that cannot be read is skipped, so the result may be shorter than count and its
      // positions need not match the list's.
      if (SUCCEEDED(list->GetDword(i, &value))) codes.push_back(value);
    }
    return codes;
  }
  QString Text(const QString& key) override { return DOR::LoadStringW(key); }
  INT64 ServerTime() override { return TimeUtil::GetServerTime(); }

  bool RegisterInfoSink(IUnknown* sink) override {
    // UnregisterInfoSink must be given the same interface pointer, since the sink itself
    // identifies the registration.
    return CsCmd::RegisterExtension(uuidof<IContactIMInfoEvt>(), nullptr, sink);
  }
  void UnregisterInfoSink(IUnknown* sink) override {
    (void)CsCmd::UnregisterExtension(uuidof<IContactIMInfoEvt>(), sink);
  }

  bool HasManager() override { return bool(FindService<IHomedeckMgr>(m_services)); }
  HRESULT MessageBox(const QString& text, UINT kind, CWnd* parent) override {
    const auto manager = FindService<IHomedeckMgr>(m_services);
    if (!manager) return E_FAIL;
    // The box runs in a nested loop tied to the parent. If that loop ends without an answer, the
    // caller gets E_FAIL.
    return port::ui::RunNested(parent, [&] { return manager->ShowMessageBox(u"提示"_s, text, kind, parent); })
        .AnswerOr(E_FAIL);
  }
  void ForgetContactInfo(DWORD uin) override {
    if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->ForgetContactInfo(uin);
  }
  void ForgetOwnProfile() override {
    if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->ForgetOwnProfile();
  }
  // Blocks until the remark dialog closes and reports nothing back. The parent argument is not
  // used.
  void EditRemark(DWORD uin, CWnd*) override {
    CDlgReMark dialog;
    dialog.m_dwUin = uin;
    dialog.m_nModal = 1;
    (void)dialog.DoModal();
  }
  void GotoSelfPage() override { (void)Util::Web::GotoSelfPage(m_services); }
  void GotoHeadPage() override { (void)Util::Web::GotoEntry3(m_services); }

 private:
  ServiceSource m_services;
};

}  // namespace

std::shared_ptr<InfoServices> NewCoreInfoServices(ServiceSource services) {
  return std::make_shared<CoreInfoServices>(std::move(services));
}

}  // namespace homedeck::info
