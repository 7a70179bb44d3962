/*
 * Stores a relation type for each Uin and carries out the adding, answering and deleting of
 * buddies. Requests go out as command 11 with subcommand 0 (add), 1 (answer) or 2 (delete), and
 * the reply or time-out finishes the waiters kept under the Uin. An add reply only reports that
 * the request went through; the contact becomes a buddy when a notice is pushed through OnReceive.
 * Until then m_choices keeps the folder choice. Relation changes pass through SetRelation, which
 * tells the listeners. OnStart must run first, because it opens the store the other methods read.
 */
#include "presence/contact_relation_mgr.h"

#include <set>

#include "common/vec_sink.h"
#include "interfaces/black_list.h"
#include "interfaces/contact_folders.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "interfaces/info_storage.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/extension_provider.h"
#include "presence/presence_util.h"
#include "presence/relation_codecs.h"

using namespace Qt::StringLiterals;

namespace presence {
namespace {

constexpr WORD kRelationCommand = 11;
constexpr const char16_t* kTypeKey = u"dwRelationType";

// Null when the service is not there; callers then skip the folder step and still change the
// relation.
ComPtr<IIMContactPresentationCtrl> Presentation(const ServiceSource& services) {
  const ComPtr<IIMContactPresentationMgr> manager = FindService<IIMContactPresentationMgr>(services);
  return manager ? manager.As<IIMContactPresentationCtrl>() : ComPtr<IIMContactPresentationCtrl>();
}

// Asks for the information and status of a contact who just became a buddy. The basic
// request leaves buddies out, so his own record is fetched, never the whole buddy list's.
void RefreshContact(const ServiceSource& services, DWORD uin, bool wholeBuddyList) {
  if (const ComPtr<IContactInfoCore> info = FindService<IContactInfoCore>(services))
    (void)info->UpdateRichInfo(uin, nullptr);
  if (const ComPtr<IContactStatusMgr> statuses = FindService<IContactStatusMgr>(services)) {
    // BuddyAdded asks for the whole list after a server notice, SetRelationType only for the one
    // contact after a local change.
    if (wholeBuddyList)
      (void)statuses->UpdateBuddyStatus(nullptr);
    else
      (void)statuses->UpdateContactStatus(uin, nullptr);
  }
}

// A missing service or a failed lookup counts as not blocked. A contact who is already a buddy
// passes even when he is on the black list.
bool IsBlockedStranger(const ServiceSource& services, DWORD uin, DWORD relation) {
  const ComPtr<IRightInfoMgr> rights = FindService<IRightInfoMgr>(services);
  BOOL blocked = 0;
  return rights && SUCCEEDED(rights->IsInBlackList(uin, &blocked, nullptr)) && blocked &&
         relation != RelationType::kBuddy;
}

// A missing codec, a missing body and a failed decode all give null, so the caller can try another
// codec with one check.
ComPtr<IBaseData> DecodeBody(IProtocolParseBase* codec, IBuffer* body) {
  ComPtr<IBaseData> data;
  if (!codec || !body || FAILED(codec->Decode(body, data.Put(), nullptr))) return {};
  return data;
}

}  // namespace

// The manager's own waiter in the request lists of adds and deletes.
class CIMContactRelationMgr::Forwarder final : public ComObject<Forwarder, SingleThreadCount, IKeyedCallbackSink3> {
 public:
  using Handler = void (CIMContactRelationMgr::*)(LONG code, DWORD uin, IBaseData* data);
  // The owner is held as a raw pointer, so the forwarder does not keep the manager alive and must
  // be detached before the manager goes.
  Forwarder(CIMContactRelationMgr* owner, Handler handler) : m_owner(owner), m_handler(handler) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnResult(LONG code, DWORD uin, IBaseData* data) override {
    // After Detach a result is swallowed, and the list that delivers it still gets S_OK.
    if (m_owner) (m_owner->*m_handler)(code, uin, data);
    return S_OK;
  }

 private:
  CIMContactRelationMgr* m_owner;
  Handler m_handler;
  ~Forwarder() = default;
};

CIMContactRelationMgr::CIMContactRelationMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CIMContactRelationMgr>::Make(this, &CIMContactRelationMgr::OnReply,
                                                            &CIMContactRelationMgr::OnTimeOut)),
      m_addForwarder(Forwarder::Make(this, &CIMContactRelationMgr::OnAddResult)),
      m_deleteForwarder(Forwarder::Make(this, &CIMContactRelationMgr::OnDeleteResult)) {}

CIMContactRelationMgr::~CIMContactRelationMgr() {
  // Detaching comes before the lists are cleared, so whoever still holds a reference to the
  // adapter or a forwarder can't call into an object being destroyed.
  m_adapter->Detach();
  m_addForwarder->Detach();
  m_deleteForwarder->Detach();
  for (CKeyedSinkMap* waiters :
       {&m_addRequests, &m_deleteRequests, &m_acceptAnswers, &m_refuseAnswers, &m_addCallers, &m_deleteCallers})
    waiters->Clear();
}

// --- the store ------------------------------------------------------------------------------

DWORD CIMContactRelationMgr::StoredType(DWORD uin, HRESULT* result) {
  // A missing store, record or key all read as type 0. The optional result tells them apart from a
  // stored 0; OnStart needs that to see whether the own Uin has an entry.
  ComPtr<IBaseData> record;
  HRESULT hr = E_FAIL;
  DWORD type = 0;
  if (m_store && SUCCEEDED(m_store->GetData(uin, record.Put())) && record) hr = record->GetDword(kTypeKey, &type);
  if (FAILED(hr)) type = 0;
  if (result) *result = hr;
  return type;
}

// The single place where the type is written. It returns S_FALSE without an event when the type is
// already the wanted one, so callers may repeat a change freely. It touches neither folders nor
// the server.
HRESULT CIMContactRelationMgr::SetRelation(DWORD uin, DWORD type, BOOL save) {
  if (!m_store) return E_FAIL;
  ComPtr<IBaseData> record;
  if (FAILED(m_store->GetData(uin, record.Put())) || !record) {
    // A Uin seen for the first time gets a record in the store before its type is set.
    record = NewData();
    if (!record || FAILED(m_store->SetData(uin, record.get()))) return E_FAIL;
  }
  const DWORD old = ReadDword(record.get(), kTypeKey);
  if (old == type) return S_FALSE;
  // No SetData follows this change, so the code counts on the store working with this same record
  // object.
  record->SetDword(kTypeKey, type);
  // With save off the caller has to mark the store itself, as OnListUpdate does once after its
  // whole loop.
  if (save) (void)m_store->SetModified();
  // Listeners are called after the write, so one that asks for the relation from its handler gets
  // the new type.
  for (IContactRelationEvt* sink : CVecSink<IContactRelationEvt>()) (void)sink->OnRelationChanged(uin, old, type);
  return S_OK;
}

// On every failure after the argument check the caller's type is 0. A Uin without a record gives
// E_FAIL.
HRESULT CIMContactRelationMgr::GetRelationType(DWORD uin, DWORD* type) {
  if (uin == 0 || !type) return E_INVALIDARG;
  *type = 0;
  ComPtr<IBaseData> record;
  if (!m_store || FAILED(m_store->GetData(uin, record.Put())) || !record) return E_FAIL;
  const HRESULT hr = record->GetDword(kTypeKey, type);
  if (FAILED(hr)) *type = 0;
  return hr;
}

// Changes the relation locally and sends nothing to the server. Becoming or ceasing to be a buddy
// also updates the folder, which a plain SetRelation would leave behind.
HRESULT CIMContactRelationMgr::SetRelationType(DWORD uin, DWORD type) {
  const DWORD self = ContactUtil::GetSelfUin(m_services);
  // The own Uin can hold no type but kSelf.
  if (uin == self && type != RelationType::kSelf) return E_INVALIDARG;
  const DWORD current = StoredType(uin);
  if (current == type) return E_INVALIDARG;
  // Tested before the new type: a current buddy goes to kNone and leaves his folder, whichever
  // other type was asked for.
  if (current == RelationType::kBuddy) {
    (void)SetRelation(uin, RelationType::kNone, TRUE);
    if (const auto presentation = Presentation(m_services)) (void)presentation->RemoveContact(uin);
    return S_OK;
  }
  if (type == RelationType::kBuddy) {
    (void)SetRelation(uin, RelationType::kBuddy, TRUE);
    if (const auto presentation = Presentation(m_services)) {
      // The choice is empty because no folder was picked here; choosing one is left to
      // PlaceContact.
      const ComPtr<IBaseData> choice = NewData();
      (void)presentation->PlaceContact(uin, choice.get());
    }
    RefreshContact(m_services, uin, false);
    return S_OK;
  }
  // Folds the S_FALSE of an unchanged type into S_OK.
  return FAILED(SetRelation(uin, type, TRUE)) ? E_FAIL : S_OK;
}

// Reads the type of every stored Uin, so the cost grows with the store. No match gives an empty
// array, not an error, and the caller owns the array.
HRESULT CIMContactRelationMgr::GetContactsByRelation(DWORD type, IBaseArray** uins) {
  if (!uins) return E_INVALIDARG;
  ComPtr<IBaseArray> ids;
  ComPtr<IBaseArray> result = NewArray();
  if (!m_store || !result || FAILED(m_store->GetIdList(ids.Put()))) return E_FAIL;
  for (DWORD uin : DwordsOf(ids.get()))
    if (StoredType(uin) == type) (void)result->AddDword(uin);
  *uins = result.Detach();
  return S_OK;
}

// Treats the list as the complete set of buddies. All stored buddies start in gone, and each one
// found in the list is struck out. With 5 and 7 stored and a list of 7 and 9, 7 stays, 9 becomes a
// buddy, and 5 drops to kNone and leaves his folder. An empty list therefore removes every buddy.
HRESULT CIMContactRelationMgr::OnListUpdate(LONG kind, IBaseArray* list) {
  if (kind != AccountListKind::kBuddies) return 1;
  if (!list) {
    Assert(u"CIMContactRelationMgr::OnListUpdate"_s);
    return E_INVALIDARG;
  }
  ComPtr<IBaseArray> current;
  std::set<DWORD> gone;
  // If this read fails, gone stays empty and no one is removed.
  if (SUCCEEDED(GetContactsByRelation(RelationType::kBuddy, current.Put())))
    for (DWORD uin : DwordsOf(current.get())) gone.insert(uin);
  const UINT count = CountOf(list);
  for (UINT i = 0; i < count; ++i) {
    const ComPtr<IBaseData> item = ArrayItem(list, i);
    // An entry without a dword Uin is skipped, so it can't create a relation for a made-up number.
    if (!HasType(item.get(), u"dwUin", BVT_DWORD)) continue;
    const DWORD uin = ReadDword(item.get(), u"dwUin");
    gone.erase(uin);
    (void)SetRelation(uin, RelationType::kBuddy, FALSE);
  }
  const auto presentation = Presentation(m_services);
  for (DWORD uin : gone) {
    (void)SetRelation(uin, RelationType::kNone, FALSE);
    if (presentation) (void)presentation->RemoveContact(uin);
  }
  // One mark covers all the changes above, which were made with save off.
  if (m_store) (void)m_store->SetModified();
  return S_OK;
}

// --- requests -------------------------------------------------------------------------------

HRESULT CIMContactRelationMgr::AddBuddy(DWORD uin, IBaseData* request, IKeyedSinkBase* sink) {
  if (StoredType(uin) == RelationType::kBuddy || uin == ContactUtil::GetSelfUin(m_services) || !request)
    return E_INVALIDARG;
  // While an add for this Uin is running no second packet is sent. The new caller joins the
  // waiting ones, and the choice of the first request stays in force.
  if (m_addRequests.IsPending(uin)) {
    m_addCallers.AddSink(uin, sink);
    return S_FALSE;
  }
  // Kept beyond the reply, because the folder is needed only when the buddy notice arrives. What
  // is left at shutdown is saved by OnStop.
  m_choices[uin] = request;
  BYTE operation = 0;
  if (FAILED(request->GetByte(u"cOperationType", &operation))) return E_FAIL;
  ComPtr<IBaseData> packet;
  if (!CSRequest::Create(kRelationCommand, 0, uin, packet.Put())) return E_FAIL;
  // Only operation 2 carries a message, and only 1 and 2 carry the chosen folder. With folder 4
  // chosen, operation 1 sends folder 4 and an empty message, while operation 0 sends folder 1. A
  // missing folder also becomes 1.
  packet->SetStr(u"strMsg", operation == 2 ? BaseData::Wide(ReadStr(request, u"strIdentity")) : u"");
  packet->SetDword(u"dwFolderId", operation == 1 || operation == 2 ? ReadDword(request, u"cTargetFolderID", 1) : 1);
  packet->SetByte(u"cOperationType", operation);
  if (FAILED(SendData<CRelationCodec>(packet.get(), m_adapter.get(), WORD(0)))) return E_FAIL;
  // Two lists work in a chain: the reply completes the forwarder in m_addRequests, and OnAddResult
  // then completes the callers in m_addCallers. Both are filled only after a successful send, so a
  // failed one leaves nothing pending.
  m_addRequests.AddSink(uin, m_addForwarder.get());
  m_addCallers.AddSink(uin, sink);
  return S_OK;
}

HRESULT CIMContactRelationMgr::DeleteBuddy(DWORD uin, IBaseData*, IKeyedSinkBase* sink) {
  // The stored relation stays kBuddy until the server confirms, so this test still passes for a
  // second delete, which then joins the first below.
  if (StoredType(uin) != RelationType::kBuddy) return E_INVALIDARG;
  if (m_deleteRequests.IsPending(uin)) {
    m_deleteCallers.AddSink(uin, sink);
    return S_FALSE;
  }
  ComPtr<IBaseData> packet;
  if (!CSRequest::Create(kRelationCommand, 2, uin, packet.Put())) return E_FAIL;
  if (FAILED(SendData<CRelationCodec>(packet.get(), m_adapter.get(), WORD(2)))) return E_FAIL;
  m_deleteRequests.AddSink(uin, m_deleteForwarder.get());
  m_deleteCallers.AddSink(uin, sink);
  return S_OK;
}

// Shared by accepting and refusing. Callers sit directly in the answer lists, so the reply reaches
// them without a forwarder.
HRESULT CIMContactRelationMgr::SendAnswer(DWORD uin, bool accept, IBaseData* answer, IKeyedSinkBase* sink) {
  if (!answer) return E_INVALIDARG;
  // Only an acceptance has a folder to remember for the buddy notice that follows.
  if (accept) m_choices[uin] = answer;
  CKeyedSinkMap& same = accept ? m_acceptAnswers : m_refuseAnswers;
  CKeyedSinkMap& opposite = accept ? m_refuseAnswers : m_acceptAnswers;
  // An acceptance and a refusal for the same Uin can't be under way together; the later one is
  // turned down. A repeat of the same answer joins the running one instead.
  if (opposite.IsPending(uin)) return E_ACCESSDENIED;
  if (same.JoinKey(uin, sink)) return S_FALSE;
  ComPtr<IBaseData> packet;
  if (!CSRequest::Create(kRelationCommand, 1, uin, packet.Put())) return E_FAIL;
  // Also read back from the request by OnReply and OnTimeOut, which pick the accept or refuse list
  // by it.
  packet->SetByte(u"agree_flag", accept ? 1 : 0);
  packet->SetStr(u"strRefuseMsg", accept ? u"" : BaseData::Wide(ReadStr(answer, u"strReplyMsg")));
  packet->SetDword(u"dwFolderId", accept ? ReadDword(answer, u"cTargetFolderID", 1) : 1);
  return same.AddWhenSent(SendData<CRelationCodec>(packet.get(), m_adapter.get(), WORD(1)), uin, sink);
}

HRESULT CIMContactRelationMgr::AcceptBuddyRequest(DWORD uin, IBaseData* answer, IKeyedSinkBase* sink) {
  return SendAnswer(uin, true, answer, sink);
}

HRESULT CIMContactRelationMgr::RefuseBuddyRequest(DWORD uin, IBaseData* answer, IKeyedSinkBase* sink) {
  return SendAnswer(uin, false, answer, sink);
}

// The request says which operation and Uin this belongs to; the reply gives only the outcome.
HRESULT CIMContactRelationMgr::OnReply(IBaseData* reply, IBaseData* request) {
  // The colon is part of the key here and in "wSubCmdNo:".
  if (ReadWord(request, u"wCsCmdNo:") != kRelationCommand) return E_FAIL;
  const DWORD uin = ReadDword(request, u"dwToUin");
  // The default makes a request without a subcommand fall into the last branch instead of passing
  // as an add, which is 0.
  const WORD subCommand = ReadWord(request, u"wSubCmdNo:", 0xFFFF);
  // Only a code of 0 is success; a reply that is missing or has no code counts as failure.
  const bool success = ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) == 0;
  ComPtr<IBaseData> error = NewData();
  if (error) error->SetStr(u"strError", BaseData::Wide(ReadStr(reply, u"strRetMsg")));
  switch (subCommand) {
    case 0:
      // Success here changes no relation. That happens in OnBuddyNotice.
      m_addRequests.CompleteKey(success ? CallbackResult::Success : CallbackResult::Failed, uin,
                                success ? nullptr : error.get());
      return S_OK;
    case 1:
      (ReadByte(request, u"agree_flag") == 1 ? m_acceptAnswers : m_refuseAnswers)
          .CompleteKey(success ? CallbackResult::Success : CallbackResult::Failed, uin,
                       success ? nullptr : error.get());
      return S_OK;
    case 2:
      // Handled apart, because the failure branch below builds its prompt from the reply.
      if (!reply) {
        m_deleteRequests.CompleteKey(CallbackResult::Failed, uin, nullptr);
        return S_OK;
      }
      // RemoveBuddy completes the delete waiters itself, so only the failure branch does it here.
      if (success)
        RemoveBuddy(uin);
      else
        m_deleteRequests.CompleteKey(CallbackResult::ServerError, uin, FailPrompt(reply).get());
      return S_OK;
    default:
      Assert(u"unhandled?!"_s);
      return E_NOTIMPL;
  }
}

// Ends the waiting but leaves the relation and the saved choice alone, so a notice that arrives
// late still finds its folder.
HRESULT CIMContactRelationMgr::OnTimeOut(IBaseData* request) {
  const DWORD uin = ReadDword(request, u"dwToUin");
  switch (ReadWord(request, u"wSubCmdNo:", 0xFFFF)) {
    case 0:
      m_addRequests.CompleteKey(CallbackResult::TimeOut, uin, nullptr);
      return S_OK;
    case 1:
      (ReadByte(request, u"agree_flag") == 1 ? m_acceptAnswers : m_refuseAnswers)
          .CompleteKey(CallbackResult::TimeOut, uin, nullptr);
      return S_OK;
    case 2:
      m_deleteRequests.CompleteKey(CallbackResult::TimeOut, uin, nullptr);
      return S_OK;
    default:
      Assert(u"unhandled?!"_s);
      return E_NOTIMPL;
  }
}

void CIMContactRelationMgr::OnAddResult(LONG code, DWORD uin, IBaseData* data) {
  m_addCallers.CompleteKey(code, uin, data);
}

// After RemoveBuddy the type is already kNone. SetRelation then returns S_FALSE, and listeners
// don't hear of the change twice.
void CIMContactRelationMgr::OnDeleteResult(LONG code, DWORD uin, IBaseData* data) {
  if (code == CallbackResult::Success)
    (void)SetRelation(uin, RelationType::kNone, TRUE);
  else
    Log(u"CRLog", u"删除好友失败， Uin=%1"_s.arg(uin));
  m_deleteCallers.CompleteKey(code, uin, data);
}

// Used by a confirmed delete and by a deletion pushed by the server. The relation changes first,
// so a waiter that asks for it sees the contact gone.
void CIMContactRelationMgr::RemoveBuddy(DWORD uin) {
  (void)SetRelation(uin, RelationType::kNone, TRUE);
  m_deleteRequests.CompleteKey(CallbackResult::Success, uin, nullptr);
  if (const auto presentation = Presentation(m_services)) (void)presentation->RemoveContact(uin);
}

// Works out the folder for a new buddy. The saved choice is copied into a fresh record, which
// leaves the entry in m_choices as it was.
void CIMContactRelationMgr::BuddyAdded(DWORD uin, IBaseData* notice) {
  ComPtr<IBaseData> choice = NewData();
  const auto pending = m_choices.find(uin);
  if (choice && pending != m_choices.end() && pending->second) (void)pending->second->CopyTo(choice.get());
  // A folder in the notice overrides the saved one: saved 3 and notice 5 give 5, while a null
  // notice keeps 3.
  if (choice && notice) (void)BaseData::CopyValue(notice, choice.get(), u"cTargetFolderID", u"cTargetFolderID");
  if (const auto presentation = Presentation(m_services)) (void)presentation->PlaceContact(uin, choice.get());
  RefreshContact(m_services, uin, true);
}

// --- pushes ---------------------------------------------------------------------------------

HRESULT CIMContactRelationMgr::OnReceive(DWORD subCommand, IBaseData* header, IBuffer* body) {
  // Routes a push by its subcommand; the header with the sender matters only to the buddy notice.
  if (subCommand == 0xFF05) return OnBuddyNotice(header, body);
  if (subCommand == 0xFF18) return OnRelationNotice(body);
  Assert(u"you here: 0x%1?"_s.arg(subCommand, 0, 16));
  return E_INVALIDARG;
}

HRESULT CIMContactRelationMgr::OnBuddyNotice(IBaseData* header, IBuffer* body) {
  ComPtr<IProtocolParseBase> named;
  ComPtr<IProtocolParseBase> plain;
  (void)CPacketFieldCoder::Create<CBuddyNoticeCodec>(named.Put(), true);
  (void)CPacketFieldCoder::Create<CBuddyNoticeCodec>(plain.Put(), false);
  // The same codec is tried with its flag on and then off; the notice is given up only when
  // neither layout decodes.
  ComPtr<IBaseData> push = DecodeBody(named.get(), body);
  if (!push) push = DecodeBody(plain.get(), body);
  if (!push) return E_FAIL;
  const DWORD from = ReadDword(header, u"dwMsgFromUin");
  // Stops before any relation, choice or listener is touched.
  if (IsBlockedStranger(m_services, from, StoredType(from))) {
    Log(u"BRLog", u"收到加好友请求，但给屏蔽掉了，来自：%1。"_s.arg(from));
    return S_FALSE;
  }
  ComPtr<IBaseData> notice = NewData();
  if (!notice) return E_OUTOFMEMORY;
  if (HasType(push.get(), u"strBuddyName", BVT_STR))
    (void)BaseData::CopyValue(push.get(), notice.get(), u"strBuddyName", u"strBuddyName");

  // What one notice type leads to. The flags are independent, so a new type needs only a row in
  // the table.
  struct Kind {
    bool becomesBuddy;
    // The saved folder choice is of no more use after this type.
    bool dropsChoice;
    BYTE notifyType;
    // The key under which listeners find the message text of the push.
    const char16_t* textKey;
    bool folderFromNotice;
    // Passes the notice to BuddyAdded, so its folder wins over the saved choice.
    bool placeWithNotice;
  };
  // Keyed by "cOpType". Type 3, for example, makes the sender a buddy, places him by the saved
  // choice, drops that choice and reports notify type 1. Type 4 only drops the choice and reports,
  // and type 2 only reports.
  static const std::map<BYTE, Kind> kKinds = {
      {1, {true, true, 3, u"strIdentity", true, true}},
      {2, {false, false, 5, u"strIdentity_Other", false, false}},
      {3, {true, true, 1, u"strIdentity_Other", false, false}},
      {4, {false, true, 4, u"strReplyMsg", false, false}},
      {5, {true, true, 2, u"strIdentity_Other", true, true}},
      {6, {true, true, 2, u"strIdentity_Other", false, false}},
  };
  const auto kind = kKinds.find(ReadByte(push.get(), u"cOpType"));
  // An unknown type ends without an event or a change.
  if (kind == kKinds.end()) return S_FALSE;
  const Kind& k = kind->second;
  notice->SetByte(u"cNotifyMsgType", k.notifyType);
  notice->SetStr(k.textKey, BaseData::Wide(ReadStr(push.get(), u"strMsg")));
  // Must be set before BuddyAdded, which takes the folder from this record.
  if (k.folderFromNotice) notice->SetDword(u"cTargetFolderID", ReadDword(push.get(), u"dwFolderId"));
  if (k.becomesBuddy) {
    (void)SetRelation(from, RelationType::kBuddy, TRUE);
    BuddyAdded(from, k.placeWithNotice ? notice.get() : nullptr);
  }
  // Has to follow BuddyAdded, which still reads the saved choice.
  if (k.dropsChoice) m_choices.erase(from);
  notice->SetDword(u"dwUin", from);
  // Uins are unsigned: formatted as such.
  const BStr text(QString::number(from));
  // Listeners come last, when relation and folder are in place.
  for (IIMBuddyNoticeEvent* sink : CVecSink<IIMBuddyNoticeEvent>()) (void)sink->OnBuddyNotice(text.get(), notice.get());
  return S_OK;
}

HRESULT CIMContactRelationMgr::OnRelationNotice(IBuffer* body) {
  ComPtr<IProtocolParseBase> codec;
  (void)CPacketFieldCoder::Create<CRelationNoticeCodec>(codec.Put());
  const ComPtr<IBaseData> push = DecodeBody(codec.get(), body);
  if (!push) return E_FAIL;
  // A notice without a group number, or with all its bits set, is refused before its type is
  // looked at.
  if (!HasType(push.get(), u"dwGroupId", BVT_DWORD) || ReadDword(push.get(), u"dwGroupId") == 0xFFFFFFFF) return E_FAIL;
  const BYTE type = ReadByte(push.get(), u"cType");
  // Accepted without any action; only type 2, a deletion, changes something.
  if (type == 1) return S_OK;
  if (type != 2) {
    Assert(u"you here: 0x%1?"_s.arg(0xFF18, 0, 16));
    return E_INVALIDARG;
  }
  const DWORD uin = ReadDword(push.get(), u"dwOpUin");
  // Without this test the own entry would be overwritten with kNone.
  if (uin == ContactUtil::GetSelfUin(m_services)) {
    Log(u"BRLog", u"服务器发神经了，居然说要删除自己！"_s);
    return S_FALSE;
  }
  RemoveBuddy(uin);
  return S_OK;
}

// --- lifecycle ------------------------------------------------------------------------------

HRESULT CIMContactRelationMgr::OnStart() {
  // Choices of adds still open when the component last stopped. They move into m_choices and are
  // cleared from storage, and OnStop writes back those still open.
  const ComPtr<IIMInfoAspect> choices = InfoAspect(m_services, u"AddBuddy", u"AddBuddyConfig");
  if (!choices) return E_FAIL;
  ComPtr<IBaseArray> ids;
  if (SUCCEEDED(choices->GetIdList(ids.Put()))) {
    for (DWORD uin : DwordsOf(ids.get())) {
      ComPtr<IBaseData> record;
      // Copied, because the storage is emptied right after the loop.
      ComPtr<IBaseData> copy = NewData();
      if (SUCCEEDED(choices->GetData(uin, record.Put())) && record && copy) {
        (void)record->CopyTo(copy.get());
        m_choices[uin] = copy;
      }
    }
  }
  (void)choices->RemoveAll();
  (void)choices->SetModified();
  m_store = InfoAspect(m_services, u"Contact", u"IMContactRelation");
  if (!m_store) return E_FAIL;
  const DWORD self = ContactUtil::GetSelfUin(m_services);
  HRESULT stored = S_OK;
  (void)StoredType(self, &stored);
  // Writes the own entry only when none could be read; a Uin of 0 is left out.
  if (self != 0 && FAILED(stored) && FAILED(SetRelationType(self, RelationType::kSelf))) return E_FAIL;
  return S_OK;
}

HRESULT CIMContactRelationMgr::OnStop() {
  if (!m_choices.empty()) {
    if (const ComPtr<IIMInfoAspect> choices = InfoAspect(m_services, u"AddBuddy", u"AddBuddyConfig")) {
      // Saves the folder choices of adds not yet decided, so that a notice after the next start
      // can still use them.
      for (const auto& [uin, choice] : m_choices) (void)choices->SetData(uin, choice.get());
      (void)choices->SetModified();
    }
  }
  // From here results no longer reach OnAddResult and OnDeleteResult. The adapter stays attached
  // until the destructor.
  m_addForwarder->Detach();
  m_deleteForwarder->Detach();
  return S_OK;
}

HRESULT CIMContactRelationMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return S_OK;
  return ProvideSelfAs<IIMListUpdateSink, ICSReceiverSink>(this, pointId, provider, S_OK);
}

}  // namespace presence
