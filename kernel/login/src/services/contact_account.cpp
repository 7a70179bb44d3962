/*
 * Finds and updates the account items held in one aspect of the info storage. The methods fetch
 * that aspect anew on each call and keep only the own Uin between calls. UpdateSelfUin therefore
 * has to run before SetCrashReportAccount, which looks for the item with that Uin.
 */
#include "services/contact_account.h"

#include "common/log.h"
#include "interfaces/im_center.h"
#include "interfaces/info_storage.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace kernel {

namespace {

DWORD UinOf(IBaseData* item) {
  DWORD uin = 0;
  if (!item || FAILED(item->GetDword(u"dwAccoutUin", &uin))) return 0;
  return uin;
}

// Entries that cannot be read are left out, so the result may be shorter than the array and its
// indexes may differ. Each item is held by its own reference and outlives the array.
std::vector<ComPtr<IBaseData>> ItemsOf(IIMInfoAspect* aspect) {
  std::vector<ComPtr<IBaseData>> items;
  ComPtr<IBaseArray> all;
  UINT count = 0;
  if (!aspect || FAILED(aspect->GetAllData(all.Put())) || !all || FAILED(all->GetCount(&count))) return items;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    if (SUCCEEDED(all->GetData(i, item.Put())) && item) items.push_back(item);
  }
  return items;
}

}  // namespace

ComPtr<IIMInfoAspect> CContactAccountMgr::Aspect() const {
  ComPtr<IIMInfoAspect> aspect;
  // The temporary BStr objects live until the whole call has ended, so the pointers from get()
  // stay valid during it.
  const auto storage = FindService<IIMInfoStorage>(m_services);
  if (!storage || FAILED(storage->GetAspect(BStr(u"Contact").get(), BStr(u"AccountMgr").get(), aspect.Put())))
    return {};
  return aspect;
}

HRESULT CContactAccountMgr::UpdateSelfUin() {
  const auto center = FindService<IIMCenter>(m_services);
  // A failed lookup resets the Uin to 0, so that of an earlier user does not linger.
  if (!center || FAILED(center->GetUin(&m_selfUin))) m_selfUin = 0;
  return S_OK;
}

HRESULT CContactAccountMgr::GetAccountItem(DWORD uin, IBaseData** item) {
  const auto items = Aspect();
  if (!items) return E_FAIL;
  return items->GetOrCreateData(uin, item);
}

// Case is ignored, so "ABC" finds "abc", and the first match wins. *item is written only on a
// match, with a reference the caller has to release.
HRESULT CContactAccountMgr::FindByAccountValue(BSTR value, IBaseData** item) {
  if (!value || !item) return E_FAIL;
  const auto items = Aspect();
  if (!items) return E_FAIL;
  const QString wanted = ToQString(value);
  // GetAllData lists the items by ascending Uin.
  for (const ComPtr<IBaseData>& stored : ItemsOf(items.get())) {
    QString text;
    (void)BaseData::GetStr(stored.get(), u"strAccountValue", text);
    if (text.compare(wanted, Qt::CaseInsensitive) == 0) {
      *item = ComPtr<IBaseData>(stored).Detach();
      return S_OK;
    }
  }
  return E_NOTFOUND;
}

HRESULT CContactAccountMgr::MergeAccountValues(IBaseArray* entries) {
  if (!entries) return E_FAIL;
  const auto items = Aspect();
  if (!items) return E_FAIL;
  // The stored items are listed once, before the loop. Entries without a stored match add nothing:
  // with 5 and 9 coming in and 5 and 7 stored, only 5 changes. If a Uin comes twice, the later
  // entry is copied last.
  const auto stored = ItemsOf(items.get());
  UINT count = 0;
  (void)entries->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> entry;
    if (FAILED(entries->GetData(i, entry.Put())) || !entry) continue;
    const DWORD uin = UinOf(entry.get());
    for (const ComPtr<IBaseData>& item : stored) {
      if (UinOf(item.get()) != uin) continue;
      BaseData::CopyValue(entry.get(), item.get(), u"strAccountValue", u"strAccountValue");
      // SetData marks the aspect modified, so the change is written.
      (void)items->SetData(uin, item.get());
    }
  }
  return S_OK;
}

HRESULT CContactAccountMgr::SetCrashReportAccount() {
  for (const ComPtr<IBaseData>& item : ItemsOf(Aspect().get())) {
    // The handler is set only when the own item is in the list; the account text then comes from
    // the center, not from the item.
    if (UinOf(item.get()) != m_selfUin) continue;
    // The account text names the user in the crash report.
    BStr account;
    if (const auto center = FindService<IIMCenter>(m_services)) (void)center->GetAccount(account.Put());
    Log::SetExceptionHandler(m_selfUin, account.ToQString());
    break;
  }
  return S_OK;
}

HRESULT CContactAccountMgr::EnumAccountValues() {
  (void)ItemsOf(Aspect().get());
  return S_OK;
}

}  // namespace kernel
