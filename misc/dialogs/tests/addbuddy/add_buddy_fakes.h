// Stand-ins for the services the add-contact dialogs call: the black list and verification
// query, the relation service's requests and answers, the user search, the folders and folder
// moves, each recording what it was asked and keeping call-backs for the test to answer; and a
// button press.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <QString>

#include "addbuddy/add_buddy_env.h"
#include "interfaces/black_list.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_finder.h"
#include "interfaces/contact_folders.h"
#include "interfaces/contact_relation.h"
#include "port/ui/wnd.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "testing/stubs/fake_chat_sessions.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/fake_remarks.h"

namespace add_buddy_test {

// Records queries and uploads and answers them when the test decides. The calls that return
// E_NOTIMPL have no behaviour here, so a test that needs one must add it.
class FakeRights final : public ComObject<FakeRights, SingleThreadCount, DispatchStub<IRightInfoMgr>> {
 public:
  std::vector<DWORD> blackList;
  // One sink per query in the order of arrival, each holding a reference so that it can be
  // answered later.
  std::vector<ComPtr<IKeyedSinkBase>> authQueries;
  // Stands in step with uploadSinks: the sink at an index belongs to the list at that index.
  std::vector<std::vector<DWORD>> uploads;
  std::vector<ComPtr<ISinkHelper>> uploadSinks;

  HRESULT QueryAddBuddyAuth(DWORD, IKeyedSinkBase* sink) override {
    authQueries.emplace_back(sink);
    return S_OK;
  }
  HRESULT CancelQueryAddBuddyAuth(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT SetAddBuddyAuth(IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelSetAddBuddyAuth(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT SyncBlackList(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelSyncBlackList(ISinkHelper*) override { return E_NOTIMPL; }
  // Detach gives the array's reference to the caller, who has to release it.
  HRESULT GetBlackList(IBaseArray** uins) override {
    *uins = BaseData::DwordArray(blackList).Detach();
    return S_OK;
  }
  HRESULT IsInBlackList(DWORD, BOOL*, BOOL*) override { return E_NOTIMPL; }
  // The new list is recorded but blackList stays as it was, so GetBlackList keeps returning the
  // old list until the test changes it.
  HRESULT UpdateBlackList(IBaseArray* newList, ISinkHelper* sink) override {
    uploads.push_back(BaseData::DwordsOf(newList));
    uploadSinks.emplace_back(sink);
    return S_OK;
  }
  HRESULT CancelUpdateBlackList(ISinkHelper*) override { return E_NOTIMPL; }

  // Answers the verification query with that kind.
  void answerAuth(BYTE kind) {
    // Answers the most recent query, so at least one must have arrived. The sink stays in the
    // list, which allows a second answer to the same query.
    ComPtr<IBaseData> data;
    ASSERT_TRUE(BaseData::CreateData(data.Put()));
    (void)data->SetByte(u"cAddBuddyAuthType", kind);
    (void)authQueries.back()->OnResult(CallbackResult::Success, 0, data.get());
  }

 private:
  // Private because the reference count ends the object's life; tests hold it in a ComPtr from
  // Make instead of on the stack.
  ~FakeRights() = default;
};

// Keeps what add, accept and refuse calls were given. The reply to AddBuddy is left to the test
// through sink, while the return values can be set beforehand.
class FakeRelations final : public ComObject<FakeRelations, SingleThreadCount, IIMContactRelationMgr> {
 public:
  struct Request {
    DWORD uin;
    // Becomes 0xFF when the request lacks the field.
    BYTE operation;
    DWORD folder;
    QString identity;
  };
  std::vector<Request> requests;
  // Holds the last AddBuddy call-back alone; a later request replaces it.
  ComPtr<IKeyedSinkBase> sink;
  // The immediate return value of AddBuddy, separate from the reply that later comes through sink.
  HRESULT addAnswer = S_OK;
  std::vector<DWORD> accepted;
  HRESULT acceptAnswer = S_OK;
  std::vector<std::pair<DWORD, QString>> refused;  // with the reason

  HRESULT GetRelationType(DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetRelationType(DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT GetContactsByRelation(DWORD, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT AddBuddy(DWORD uin, IBaseData* request, IKeyedSinkBase* callback) override {
    // The fields are read during the call, so later changes to the request object do not alter the
    // record. The fallbacks 0xFF and 0xFFFF tell a missing field from a real 0, which one test
    // expects as an operation.
    requests.push_back({uin, BaseData::ReadByte(request, u"cOperationType", 0xFF),
                        BaseData::ReadDword(request, u"cTargetFolderID", 0xFFFF),
                        BaseData::ReadStr(request, u"strIdentity")});
    sink = ComPtr<IKeyedSinkBase>(callback);
    return addAnswer;
  }
  HRESULT DeleteBuddy(DWORD, IBaseData*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  // Neither the answer data nor the call-back is kept, so a test can check who was accepted but
  // cannot send a reply.
  HRESULT AcceptBuddyRequest(DWORD uin, IBaseData*, IKeyedSinkBase*) override {
    accepted.push_back(uin);
    return acceptAnswer;
  }
  HRESULT RefuseBuddyRequest(DWORD uin, IBaseData* answer, IKeyedSinkBase*) override {
    // The pair keeps the person together with the reason read from strReplyMsg.
    refused.emplace_back(uin, BaseData::ReadStr(answer, u"strReplyMsg"));
    return S_OK;
  }

 private:
  ~FakeRelations() = default;
};

// Serves a folder list from two members the test fills: ids gives the order, names gives the
// record of each folder.
class FakeFolders final : public ComObject<FakeFolders, SingleThreadCount, DispatchStub<IContactFolderMgr>> {
 public:
  std::vector<DWORD> ids;
  std::map<DWORD, QString> names;
  std::vector<QString> added;
  ComPtr<ISinkHelper> addSink;
  HRESULT addAnswer = S_OK;

  HRESULT GetFolder(DWORD folder, IBaseData** record) override {
    const auto it = names.find(folder);
    // An id that is in ids but not in names fails here, which lets a test present a folder whose
    // record cannot be read.
    if (it == names.end()) return E_FAIL;
    ComPtr<IBaseData> data;
    if (!BaseData::CreateData(data.Put())) return E_FAIL;
    (void)data->SetStr(u"strFolderName", BaseData::Wide(it->second));
    *record = data.Detach();
    return S_OK;
  }
  HRESULT RefreshFolders(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT GetFolderIds(IBaseArray** folders) override {
    *folders = BaseData::DwordArray(ids).Detach();
    return S_OK;
  }
  HRESULT RenameFolder(DWORD, BSTR, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelRenameFolder(ISinkHelper*) override { return E_NOTIMPL; }
  // The new name is recorded, but ids and names stay unchanged; a test that wants the folder to
  // exist adds it itself before answering addSink.
  HRESULT AddFolder(BSTR name, ISinkHelper* sink) override {
    added.push_back(ToQString(name));
    addSink = ComPtr<ISinkHelper>(sink);
    return addAnswer;
  }
  HRESULT CancelAddFolder(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT DeleteFolder(DWORD, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelDeleteFolder(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT IsFolderListLoaded(BOOL*) override { return E_NOTIMPL; }

 private:
  ~FakeFolders() = default;
};

// Records folder moves without carrying them out, keeping the last call-back for the test to
// answer.
class FakePresentation final
    : public ComObject<FakePresentation, SingleThreadCount, DispatchStub<IIMContactPresentationMgr>> {
 public:
  std::vector<std::pair<DWORD, DWORD>> moves;  // contact, folder
  ComPtr<ISinkHelper> sink;
  HRESULT moveAnswer = S_OK;

  HRESULT GetPresentation(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT GetContactsInFolder(DWORD, IBaseArray**) override { return E_NOTIMPL; }
  // The call is recorded and its call-back kept even when moveAnswer is a failure.
  HRESULT MoveContact(DWORD uin, DWORD folder, ISinkHelper* callback) override {
    moves.emplace_back(uin, folder);
    sink = ComPtr<ISinkHelper>(callback);
    return moveAnswer;
  }

 private:
  ~FakePresentation() = default;
};

// Records account searches and leaves the result to the test, which calls sink with the user it
// wants to be found.
class FakeFinder final : public ComObject<FakeFinder, SingleThreadCount, IContactFingerMgr> {
 public:
  std::vector<QString> accounts;
  ComPtr<IKeyedSinkBase> sink;

  HRESULT FindByAccount(BSTR account, IKeyedSinkBase* callback) override {
    // The account is copied to a QString at once, so the record does not depend on the caller's
    // BSTR.
    accounts.push_back(ToQString(account));
    sink = ComPtr<IKeyedSinkBase>(callback);
    return S_OK;
  }
  HRESULT SearchByConditions(IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelSearchByConditions(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT GetFoundUsersInfo(IBaseArray*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelGetFoundUsersInfo(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT GetStrangersInfo(IBaseArray*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelGetStrangersInfo(IKeyedSinkBase*) override { return E_NOTIMPL; }

 private:
  ~FakeFinder() = default;
};

// The services and Kernel helpers as one world the test sets up.
struct World {
  // The World holds a reference to each fake, so the records stay readable after the dialog that
  // used them is gone.
  ComPtr<FakeRights> rights = FakeRights::Make();
  ComPtr<FakeRelations> relations = FakeRelations::Make();
  ComPtr<FakeFolders> folders = FakeFolders::Make();
  ComPtr<testing_stubs::FakeHomedeck> homedeck = testing_stubs::FakeHomedeck::Make();
  ComPtr<FakePresentation> presentation = FakePresentation::Make();
  ComPtr<FakeFinder> finder = FakeFinder::Make();
  ComPtr<testing_stubs::FakeRemarks> remarks = testing_stubs::FakeRemarks::Make();
  ComPtr<testing_stubs::FakeChatSessions> sessions = testing_stubs::FakeChatSessions::Make();
  // The signed-in user's number; a test makes a person "oneself" by setting it to that person's
  // number.
  DWORD self = 1000;
  std::map<DWORD, DWORD> relationOf;
  std::vector<DWORD> blocked;

  // The functions capture this World, so it must outlive the environment and each dialog made from
  // it, and must not be moved. They read the members when called, so a change made after the
  // dialog opens still takes effect.
  sundrix::dialogs::AddBuddyEnvironment environment() {
    sundrix::dialogs::AddBuddyEnvironment env;
    // Picks the fake by interface id, and QueryInterface returns it with a reference the caller
    // owns. An unlisted interface gives null and E_NOINTERFACE, so a newly used service needs its
    // own line here.
    env.lookUp = [this](REFIID riid, void** service) -> HRESULT {
      if (riid == uuidof<IRightInfoMgr>()) return rights->QueryInterface(riid, service);
      if (riid == uuidof<IIMContactRelationMgr>()) return relations->QueryInterface(riid, service);
      if (riid == uuidof<IContactFolderMgr>()) return folders->QueryInterface(riid, service);
      if (riid == uuidof<IHomedeckMgr>()) return homedeck->QueryInterface(riid, service);
      if (riid == uuidof<IIMContactPresentationMgr>()) return presentation->QueryInterface(riid, service);
      if (riid == uuidof<IContactFingerMgr>()) return finder->QueryInterface(riid, service);
      if (riid == uuidof<IContactRemarkMgr>()) return remarks->QueryInterface(riid, service);
      if (riid == uuidof<IChatSessionMgr>()) return sessions->QueryInterface(riid, service);
      *service = nullptr;
      return E_NOINTERFACE;
    };
    env.selfUin = [this] { return self; };
    // Testing contains first avoids the entry that operator[] would insert for an unknown number,
    // which reads as 0.
    env.relationType = [this](DWORD uin) { return relationOf.contains(uin) ? relationOf[uin] : 0u; };
    // Looks in blocked and not in the rights fake's blackList, so a test of a blocked person fills
    // both.
    env.isBlocked = [this](DWORD uin) { return std::find(blocked.begin(), blocked.end(), uin) != blocked.end(); };
    // Makes a name from the number, 4242 giving name4242, so a test can tell it from the name in
    // the contact record.
    env.contactName = [](DWORD uin) { return QStringLiteral("name%1").arg(uin); };
    return env;
  }
};

// Presses the dialog's button `id` as a click would.
inline void Click(CWnd& dialog, int id) { (void)dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

}  // namespace add_buddy_test
