// Kernel's discussions as tests watch them. A discussion's number, name, members and receive
// type are set by the test; quits, renames and receive-type writes are recorded (hooks run
// after them) and answer what the test set. The service hands
// out the discussions the test's hook builds and lists the numbers it sets; creation requests
// are kept with their call-backs for the test to answer. Every other operation answers E_NOTIMPL.
// A test core can serve the service as a component.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "interfaces/callback_sinks.h"
#include "interfaces/discuss.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "testing/stubs/served_component.h"

namespace testing_stubs {

class FakeDiscuss final : public ComObject<FakeDiscuss, SingleThreadCount, IDiscuss> {
 public:
  explicit FakeDiscuss(DWORD id = 0, QString name = {}) : id(id), name(std::move(name)) {}

  DWORD id;
  QString name;                // GetName and the "strDiscussName" of GetData
  std::vector<DWORD> members;  // GetMemberList, each as "dwMemUin"

  int quits = 0;
  HRESULT quitAnswer = S_OK;
  ComPtr<IKeyedSinkBase> quitCallback;
  std::function<void()> onQuit;  // runs after Quit is recorded
  std::vector<QString> renames;  // every Rename
  HRESULT renameAnswer = S_OK;
  ComPtr<IKeyedSinkBase> renameCallback;
  std::function<void(const QString&)> onRename;  // runs after Rename is recorded
  std::optional<DWORD> receiveType;              // GetMsgRecvType (unset: E_NOTIMPL); set by SetMsgRecvType
  std::vector<DWORD> receiveTypes;               // every SetMsgRecvType
  std::function<void(DWORD)> onReceiveType;      // runs after SetMsgRecvType is recorded

  HRESULT GetData(IBaseData** data) override {
    ComPtr<IBaseData> record;
    if (!data || !BaseData::CreateData(record.Put())) return E_FAIL;
    (void)record->SetStr(u"strDiscussName", BaseData::Wide(name));
    *data = record.Detach();
    return S_OK;
  }
  HRESULT GetName(BSTR* out) override {
    if (!out) return E_FAIL;
    *out = ToBstr(name);
    return S_OK;
  }
  HRESULT GetMemberList(IBaseArray** out) override {
    ComPtr<IBaseArray> list;
    if (!out || !BaseData::CreateArray(list.Put())) return E_FAIL;
    for (DWORD uin : members) {
      ComPtr<IBaseData> entry;
      if (SUCCEEDED(list->CreateData(entry.Put()))) (void)entry->SetDword(u"dwMemUin", uin);
    }
    *out = list.Detach();
    return S_OK;
  }
  HRESULT Quit(IKeyedSinkBase* callback) override {
    ++quits;
    quitCallback = ComPtr<IKeyedSinkBase>(callback);
    if (onQuit) onQuit();
    return quitAnswer;
  }
  HRESULT SetMsgRecvType(DWORD type) override {
    receiveType = type;
    receiveTypes.push_back(type);
    if (onReceiveType) onReceiveType(type);
    return S_OK;
  }
  HRESULT Refresh(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT Rename(BSTR newName, IKeyedSinkBase* callback) override {
    renames.push_back(ToQString(newName));
    renameCallback = ComPtr<IKeyedSinkBase>(callback);
    if (onRename) onRename(renames.back());
    return renameAnswer;
  }
  HRESULT ModifyMembers(IBaseArray*, LONG, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT WatchMemberStatus() override { return E_NOTIMPL; }
  HRESULT StopWatchMemberStatus() override { return E_NOTIMPL; }
  HRESULT LoadMemberNames(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT GetMember(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT GetCreator(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetMsgRecvType(DWORD* type) override {
    if (!receiveType) return E_NOTIMPL;
    if (!type) return E_POINTER;
    *type = *receiveType;
    return S_OK;
  }
  HRESULT GetMemberStatus(DWORD, WORD*) override { return E_NOTIMPL; }
  HRESULT GetMemberHeadIndex(DWORD, WORD*) override { return E_NOTIMPL; }
  HRESULT GetMemberName(DWORD, BSTR*) override { return E_NOTIMPL; }
  HRESULT RequestRename(BSTR, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT RequestInfo(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT RequestModifyMembers(IBaseArray*, LONG, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT RequestQuit(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT SetId(DWORD) override { return E_NOTIMPL; }
  HRESULT LoadMembers(IBaseData*) override { return E_NOTIMPL; }
  HRESULT UpdateMember(BOOL, DWORD, BOOL*) override { return E_NOTIMPL; }
  HRESULT SetName(BSTR) override { return E_NOTIMPL; }
  HRESULT SetBasicInfo(IBaseData*) override { return E_NOTIMPL; }
  HRESULT NeedsInfo(BOOL*) override { return E_NOTIMPL; }

 private:
  ~FakeDiscuss() = default;
};

class FakeDiscussMgr final : public ComObject<FakeDiscussMgr, SingleThreadCount, IDiscussMgr, ServedComponent> {
 public:
  // No hook: the operation answers E_NOTIMPL.
  std::function<ComPtr<IDiscuss>(DWORD)> makeDiscuss;  // null answer: an unknown discussion
  HRESULT unknownAnswer = E_INVALIDARG;
  std::function<std::vector<DWORD>()> discussIds;

  ComPtr<IBaseData> request;  // the last CreateDiscuss, with its call-back
  ComPtr<ISinkHelper> callback;

  HRESULT CreateDiscuss(IBaseData* input, ISinkHelper* sink) override {
    request = ComPtr<IBaseData>(input);
    callback = ComPtr<ISinkHelper>(sink);
    return S_OK;
  }
  HRESULT GetDiscuss(DWORD id, IDiscuss** discussion) override {
    if (!makeDiscuss) return E_NOTIMPL;
    if (!discussion) return E_POINTER;
    ComPtr<IDiscuss> found = makeDiscuss(id);
    if (!found) return unknownAnswer;
    *discussion = found.Detach();
    return S_OK;
  }
  HRESULT GetDiscussList(IBaseArray** ids) override {
    if (!discussIds) return E_NOTIMPL;
    ComPtr<IBaseArray> list;
    if (!ids || !BaseData::CreateArray(list.Put())) return E_FAIL;
    for (DWORD id : discussIds()) (void)list->AddDword(id);
    *ids = list.Detach();
    return S_OK;
  }

 private:
  ~FakeDiscussMgr() = default;
};

}  // namespace testing_stubs
