/*
 * Remembers which folder each contact is shown in, one stored record per uin. A folder is set by a
 * move the server confirmed, by the downloaded buddy list, by PlaceContact, or by
 * FolderListChanged when a contact's folder is gone. All of these go through SetFolder, which
 * tells the event sinks only about real changes and leaves SetModified to its caller. Folder
 * numbers from outside are checked against the folder manager, but only once its list is loaded.
 */
#include "presence/contact_presentation_mgr.h"

#include <set>

#include "common/vec_sink.h"
#include "interfaces/contact_relation.h"
#include "interfaces/info_storage.h"
#include "kernel/extension_provider.h"
#include "presence/folder_codecs.h"
#include "presence/presence_util.h"

using namespace Qt::StringLiterals;

namespace presence {
namespace {

// Moves share kFolderCommand with the folder manager's own sub-commands 0, 1, 2 and 4, so replies
// are checked for both numbers.
constexpr WORD kMoveSubCommand = 3;
constexpr const char16_t* kFolder = u"dwFolderID";

void TellChanged(DWORD uin) {
  for (IIMContactPresentationEvent* sink : CVecSink<IIMContactPresentationEvent>())
    (void)sink->OnContactFolderChanged(uin);
}

// False also when there is no folder manager, which is what lets PlaceableFolder use its pointer
// whenever loaded is true.
bool FolderListLoaded(IContactFolderMgr* folders) {
  BOOL loaded = 0;
  return folders && SUCCEEDED(folders->IsFolderListLoaded(&loaded)) && loaded;
}

// Where a contact named for `folder` is shown: numbers no buddy folder has, and (once the
// folder list is loaded) folders it lacks, would leave him in no visible row.
DWORD PlaceableFolder(IContactFolderMgr* folders, bool loaded, DWORD folder) {
  if (folder == 0 || folder == ContactFolder::kRecent || folder == ContactFolder::kNone) return ContactFolder::kDefault;
  ComPtr<IBaseData> stored;
  // Before the folder list is in, an unknown number is kept, since its folder may still arrive.
  // FolderListChanged sorts out the leftovers after the download.
  if (loaded && FAILED(folders->GetFolder(folder, stored.Put()))) return ContactFolder::kDefault;
  return folder;
}

}  // namespace

CIMContactPresentationMgr::CIMContactPresentationMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CIMContactPresentationMgr>::Make(this, &CIMContactPresentationMgr::OnReply,
                                                                &CIMContactPresentationMgr::OnTimeOut)) {}

CIMContactPresentationMgr::~CIMContactPresentationMgr() { m_adapter->Detach(); }

// Gives empty when the record is missing and create is false. Any record returned has a DWORD
// folder: a missing or differently typed field is replaced by kNone, even on a plain read.
ComPtr<IBaseData> CIMContactPresentationMgr::Record(DWORD uin, bool create) {
  if (!m_store) return {};
  ComPtr<IBaseData> record;
  if (create) {
    if (FAILED(m_store->GetOrCreateData(uin, record.Put()))) return {};
  } else if (FAILED(m_store->GetData(uin, record.Put()))) {
    return {};
  }
  if (record && !HasType(record.get(), kFolder, BVT_DWORD)) {
    (void)record->Remove(kFolder, 0);
    record->SetDword(kFolder, ContactFolder::kNone);
  }
  return record;
}

// A new record starts at kNone, so its first real folder counts as a change and is announced.
// Saving is left to the caller, so a loop over many contacts marks the store once.
void CIMContactPresentationMgr::SetFolder(DWORD uin, DWORD folder) {
  const ComPtr<IBaseData> record = Record(uin, true);
  if (!record || ReadDword(record.get(), kFolder) == folder) return;
  record->SetDword(kFolder, folder);
  TellChanged(uin);
}

HRESULT CIMContactPresentationMgr::GetPresentation(DWORD uin, IBaseData** record) {
  if (!record) return E_INVALIDARG;
  ComPtr<IBaseData> found = Record(uin, false);
  if (!found) return E_FAIL;
  *record = found.Detach();
  return S_OK;
}

// Walks the whole store, as there is no index by folder. Asking for kNone gives the contacts not
// placed yet.
HRESULT CIMContactPresentationMgr::GetContactsInFolder(DWORD folder, IBaseArray** uins) {
  if (!uins) return E_INVALIDARG;
  ComPtr<IBaseArray> ids;
  ComPtr<IBaseArray> result = NewArray();
  if (!m_store || !result || FAILED(m_store->GetIdList(ids.Put()))) return E_FAIL;
  for (DWORD uin : DwordsOf(ids.get()))
    if (ReadDword(Record(uin, false).get(), kFolder, ContactFolder::kNone) == folder) (void)result->AddDword(uin);
  *uins = result.Detach();
  return S_OK;
}

// Only sends the request; the contact changes folder in OnReply. He must already have a record
// here and be a buddy by relation type.
HRESULT CIMContactPresentationMgr::MoveContact(DWORD uin, DWORD folder, ISinkHelper* sink) {
  if (uin == 0 || folder == ContactFolder::kNone) return E_INVALIDARG;
  // One move at a time: another caller's move is refused, not merged into this one.
  if (m_moveWaiters.IsBusy()) return E_PENDING;
  if (!Record(uin, false)) return E_INVALIDARG;
  const ComPtr<IIMContactRelationMgr> relations = FindService<IIMContactRelationMgr>(m_services);
  if (!relations) return E_FAIL;
  DWORD type = 0;
  if (FAILED(relations->GetRelationType(uin, &type)) || type != RelationType::kBuddy) return E_INVALIDARG;
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kFolderCommand, kMoveSubCommand, uin, request.Put())) return E_FAIL;
  request->SetDword(kFolder, folder);
  return m_moveWaiters.AddWhenSent(SendData<CFolderCodec>(request.get(), m_adapter.get(), kMoveSubCommand), sink);
}

void CIMContactPresentationMgr::Finish(LONG code, IBaseData* data) { m_moveWaiters.Complete(code, data); }

HRESULT CIMContactPresentationMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (ReadWord(request, u"wCsCmdNo:") != kFolderCommand || ReadWord(request, u"wSubCmdNo:") != kMoveSubCommand)
    return S_OK;
  // A missing return code reads as 0xFFFFFFFF and is taken as a refusal; the server's text goes to
  // the sink with the result.
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) != 0) {
    ComPtr<IBaseData> error = NewData();
    if (error) error->SetStr(u"strMoveContactsErrInfo", BaseData::Wide(ReadStr(reply, u"strRetMsg")));
    Finish(CallbackResult::Failed, error.get());
    return S_OK;
  }
  // Who was moved and where is taken from the request, the reply being used just for its result.
  const DWORD uin = ReadDword(request, u"dwToUin");
  const DWORD folder = ReadDword(request, kFolder, ContactFolder::kNone);
  if (uin == 0 || folder == ContactFolder::kNone) {
    Log(u"PRLog", u"dwFolderID or uin error?!"_s);
    Finish(CallbackResult::Failed, nullptr);
    return S_OK;
  }
  SetFolder(uin, folder);
  (void)m_store->SetModified();
  Finish(CallbackResult::Success, nullptr);
  return S_OK;
}

HRESULT CIMContactPresentationMgr::OnTimeOut(IBaseData* request) {
  if (ReadWord(request, u"wCsCmdNo:") == kFolderCommand && ReadWord(request, u"wSubCmdNo:") == kMoveSubCommand)
    Finish(CallbackResult::TimeOut, nullptr);
  return S_OK;
}

// Called by the folder manager with the complete list after a download or a delete. If the list
// holds 5 and 6, a contact in 5 stays, while one in 7 moves to the default folder, as does one
// still at kNone.
HRESULT CIMContactPresentationMgr::FolderListChanged(IBaseArray* folders) {
  if (!folders) return E_INVALIDARG;
  const std::vector<DWORD> listed = DwordsOf(folders);
  const std::set<DWORD> known(listed.begin(), listed.end());
  ComPtr<IBaseArray> ids;
  if (m_store && SUCCEEDED(m_store->GetIdList(ids.Put())))
    for (DWORD uin : DwordsOf(ids.get()))
      if (!known.count(ReadDword(Record(uin, false).get(), kFolder, ContactFolder::kNone)))
        SetFolder(uin, ContactFolder::kDefault);
  if (m_store) (void)m_store->SetModified();
  return S_OK;
}

HRESULT CIMContactPresentationMgr::RemoveContact(DWORD uin) {
  if (!m_store) return E_FAIL;
  (void)m_store->RemoveData(uin);
  (void)m_store->SetModified();
  // Sent after the record is removed, so a sink that asks for the contact now no longer finds it.
  TellChanged(uin);
  return S_OK;
}

// Without a chosen folder the contact goes to the default one; a chosen folder that cannot be
// shown ends there too.
HRESULT CIMContactPresentationMgr::PlaceContact(DWORD uin, IBaseData* choice) {
  const ComPtr<IContactFolderMgr> folders = FindService<IContactFolderMgr>(m_services);
  SetFolder(uin, PlaceableFolder(folders.get(), FolderListLoaded(folders.get()),
                                 ReadDword(choice, u"cTargetFolderID", ContactFolder::kDefault)));
  if (m_store) (void)m_store->SetModified();
  return S_OK;
}

HRESULT CIMContactPresentationMgr::OnListUpdate(LONG kind, IBaseArray* list) {
  if (kind != AccountListKind::kBuddies) return 1;
  if (!list) return E_INVALIDARG;
  const ComPtr<IContactFolderMgr> folders = FindService<IContactFolderMgr>(m_services);
  if (!folders) return E_FAIL;
  // Asked once for the whole list, so that all its contacts are judged alike.
  const bool loaded = FolderListLoaded(folders.get());
  const UINT count = CountOf(list);
  for (UINT i = 0; i < count; ++i) {
    const ComPtr<IBaseData> item = ArrayItem(list, i);
    // An item lacking either field is skipped, which leaves that contact's present folder
    // untouched.
    if (!HasType(item.get(), u"dwUin", BVT_DWORD) || !HasType(item.get(), kFolder, BVT_DWORD)) continue;
    SetFolder(ReadDword(item.get(), u"dwUin"), PlaceableFolder(folders.get(), loaded, ReadDword(item.get(), kFolder)));
  }
  if (m_store) (void)m_store->SetModified();
  return S_OK;
}

// Without the store the start fails; until it is set, Record gives empty and SetFolder does
// nothing.
HRESULT CIMContactPresentationMgr::OnStart() {
  m_store = InfoAspect(m_services, u"Contact", u"IMContactPresentation");
  return m_store ? S_OK : E_FAIL;
}

HRESULT CIMContactPresentationMgr::OnStop() {
  // After this an answer to a move still under way no longer reaches OnReply.
  m_adapter->Detach();
  return S_OK;
}

// Makes the object available as a list update sink, which is how buddy lists reach OnListUpdate.
HRESULT CIMContactPresentationMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return S_OK;
  return ProvideSelfAs<IIMListUpdateSink>(this, pointId, provider, S_OK);
}

}  // namespace presence
