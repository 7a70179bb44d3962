// The services of the information dialogs for tests: cached records, long nicknames, remarks
// and areas that the test sets, every request and upload recorded with its call-back object
// so that the test answers it, and the message boxes answered as the test chooses.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QDateTime>
#include <QString>

#include "info/info_services.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_info.h"
#include "port/hresult.h"
#include "shared/base_data.h"

namespace info_test {

using namespace Qt::StringLiterals;

inline constexpr DWORD kSelf = 10001;

// The parent window passed to MessageBox is not kept, so a test can check only what was asked and
// with which buttons or icon.
struct Box {
  QString text;
  UINT kind;
};

// Requests are only stored here; nothing is answered until the test passes a stored sink to
// Answer. Each list of requests grows in step with its list of sinks, so entry i of infoUploads
// belongs to entry i of infoUploadSinks.
class FakeInfoServices final : public homedeck::info::InfoServices {
 public:
  // --- What the test sets -----------------------------------------------------------------
  bool hasCore = true;
  // When false, MessageBox returns E_FAIL but still records the box.
  bool hasManager = true;
  std::map<DWORD, ComPtr<IBaseData>> records;
  std::map<DWORD, QString> longNicks;
  std::map<DWORD, QString> remarks;
  // When false, Remark returns no value at all, which differs from the empty string of a contact
  // without a remark.
  bool hasRemarks = true;
  std::set<DWORD> buddies;
  // Relation types; a buddy without an entry reads 1, anyone else 0.
  std::map<DWORD, DWORD> relations;
  std::map<DWORD, QString> areaNames;
  // The fixture lists the provinces under key 0. A code without an entry gives no value, while an
  // entry with an empty vector gives an empty list.
  std::map<DWORD, std::vector<DWORD>> subAreas;
  std::map<QString, QString> texts;
  HRESULT uploadInfoResult = S_OK;
  HRESULT uploadNickResult = S_OK;
  HRESULT boxAnswer = S_OK;
  // Runs after the counter or list has been updated, so the hook already sees the new state. The
  // profile fixture uses it to drop the dialog.
  std::function<void()> onForgetOwnProfile;
  std::function<void(DWORD)> onForgetContact;

  // --- What the dialogs did ----------------------------------------------------------------
  std::vector<DWORD> infoRequests;
  std::vector<DWORD> nickFetches;
  std::vector<ComPtr<IKeyedSinkBase>> infoRequestSinks;
  std::vector<ComPtr<IKeyedSinkBase>> nickFetchSinks;
  std::vector<ComPtr<IBaseData>> infoUploads;
  std::vector<ComPtr<ISinkHelper>> infoUploadSinks;
  std::vector<QString> nickUploads;
  std::vector<ComPtr<ISinkHelper>> nickUploadSinks;
  std::vector<QString> searches;
  std::vector<ComPtr<IKeyedSinkBase>> searchSinks;
  std::vector<Box> boxes;
  std::vector<DWORD> forgottenContacts;
  int forgottenOwnProfile = 0;
  std::vector<DWORD> remarkEdits;
  int selfPageVisits = 0;
  int headPageVisits = 0;
  std::vector<ComPtr<IUnknown>> infoSinks;

  // A record for the Uin, made when missing.
  IBaseData* record(DWORD uin) {
    // The reference points into the map, so the new record is stored as it is created. The map
    // keeps ownership; the returned pointer is borrowed and lasts as long as the entry does.
    ComPtr<IBaseData>& slot = records[uin];
    if (!slot) (void)BaseData::CreateData(slot.Put());
    return slot.get();
  }
  // Tells every registered information sink about an event.
  void fireInfoEvent(LONG event, DWORD uin) {
    // Loops over a copy because a sink may register or unregister itself while handling the event,
    // which would invalidate iterators into infoSinks. Sinks without IContactIMInfoEvt are
    // skipped.
    for (const auto& sink : std::vector<ComPtr<IUnknown>>(infoSinks)) {
      ComPtr<IContactIMInfoEvt> events;
      if (SUCCEEDED(sink.As(events)) && events) (void)events->OnContactIMInfoEvt(event, uin);
    }
  }

  bool HasContactInfoCore() override { return hasCore; }
  HRESULT ContactInfo(DWORD uin, LONG, IBaseData** out) override {
    const auto found = records.find(uin);
    // On failure the out pointer is left untouched, so callers must look at the result first.
    if (!hasCore || found == records.end()) return E_FAIL;
    // The caller gets a new object filled from the record, not the stored one, so a field set on
    // it does not change what later calls return.
    ComPtr<IBaseData> copy;
    (void)BaseData::CreateData(copy.Put());
    (void)found->second->CopyTo(copy.get());
    *out = copy.Detach();
    return S_OK;
  }
  HRESULT RequestContactInfo(DWORD uin, IKeyedSinkBase* sink) override {
    // Recorded before hasCore is looked at, so a failed attempt still shows up in the lists.
    infoRequests.push_back(uin);
    infoRequestSinks.emplace_back(sink);
    return hasCore ? S_OK : E_FAIL;
  }
  HRESULT UploadSelfInfo(IBaseData* info, ISinkHelper* sink) override {
    // Copied at the time of the call, so the test sees the fields as they were sent even if the
    // caller changes its object afterwards.
    ComPtr<IBaseData> copy;
    (void)BaseData::CreateData(copy.Put());
    (void)info->CopyTo(copy.get());
    infoUploads.push_back(copy);
    infoUploadSinks.emplace_back(sink);
    // This is only the result of sending; the server's verdict comes separately, through the
    // stored sink.
    return uploadInfoResult;
  }

  QString LongNick(DWORD uin) override { return longNicks[uin]; }
  HRESULT FetchLongNick(DWORD uin, IKeyedSinkBase* sink) override {
    nickFetches.push_back(uin);
    nickFetchSinks.emplace_back(sink);
    return S_OK;
  }
  HRESULT UploadLongNick(const QString& text, ISinkHelper* sink) override {
    nickUploads.push_back(text);
    nickUploadSinks.emplace_back(sink);
    return uploadNickResult;
  }

  std::optional<QString> Remark(DWORD uin) override {
    if (!hasRemarks) return std::nullopt;
    return remarks[uin];
  }
  std::optional<DWORD> RelationType(DWORD uin) override {
    const auto found = relations.find(uin);
    // An explicit entry wins over the buddy set: a buddy whose entry is 0 reads 0.
    return found == relations.end() ? DWORD(buddies.count(uin) ? 1 : 0) : found->second;
  }
  bool IsBuddy(DWORD uin) override { return buddies.count(uin) != 0; }
  HRESULT FindContact(const QString& text, IKeyedSinkBase* sink) override {
    searches.push_back(text);
    searchSinks.emplace_back(sink);
    return S_OK;
  }

  DWORD SelfUin() override { return kSelf; }
  QString Account() override { return u"me@zv"_s; }
  QString ContactName(DWORD uin) override {
    QString name;
    if (const auto found = records.find(uin); found != records.end())
      (void)BaseData::GetStr(found->second.get(), u"strName", name);
    // Falls back to the number when there is no record or its name is empty, so 10001 reads
    // "10001".
    return name.isEmpty() ? QString::number(uin) : name;
  }
  QString HeadFile(DWORD uin, WORD headIndex) override {
    // For example, Uin 10001 with head 3 gives "/heads/10001_3.png".
    return u"/heads/"_s + QString::number(uin) + u'_' + QString::number(headIndex) + u".png"_s;
  }
  QString AreaName(DWORD code) override { return areaNames[code]; }
  // Code 0 gives an empty string; a code without a name still gives the bare prefix "full:".
  QString AreaFullName(DWORD code) override { return code ? u"full:"_s + areaNames[code] : QString(); }
  std::optional<std::vector<DWORD>> SubAreas(DWORD code) override {
    const auto found = subAreas.find(code);
    if (found == subAreas.end()) return std::nullopt;
    return found->second;
  }
  QString Text(const QString& key) override {
    const auto found = texts.find(key);
    return found == texts.end() ? QString() : found->second;
  }
  INT64 ServerTime() override { return QDateTime::currentSecsSinceEpoch(); }

  bool RegisterInfoSink(IUnknown* sink) override {
    // Duplicates are not filtered: a sink registered twice hears each event twice, and one
    // UnregisterInfoSink removes both entries.
    infoSinks.emplace_back(sink);
    return true;
  }
  void UnregisterInfoSink(IUnknown* sink) override {
    // Compares raw pointers, so a sink must unregister with the same pointer it registered.
    std::erase_if(infoSinks, [sink](const ComPtr<IUnknown>& held) { return held.get() == sink; });
  }

  bool HasManager() override { return hasManager; }
  HRESULT MessageBox(const QString& text, UINT kind, CWnd*) override {
    boxes.push_back({text, kind});
    return hasManager ? boxAnswer : E_FAIL;
  }
  void ForgetContactInfo(DWORD uin) override {
    forgottenContacts.push_back(uin);
    if (onForgetContact) onForgetContact(uin);
  }
  void ForgetOwnProfile() override {
    ++forgottenOwnProfile;
    if (onForgetOwnProfile) onForgetOwnProfile();
  }
  void EditRemark(DWORD uin, CWnd*) override { remarkEdits.push_back(uin); }
  void GotoSelfPage() override { ++selfPageVisits; }
  void GotoHeadPage() override { ++headPageVisits; }
};

// Answers a recorded call-back.
inline void Answer(const ComPtr<IKeyedSinkBase>& sink, LONG code, IBaseData* data = nullptr) {
  (void)sink->OnResult(code, 0, data);
}
// The type of the stored sink picks the overload; this interface takes no key, whereas the keyed
// one above is given 0.
inline void Answer(const ComPtr<ISinkHelper>& sink, LONG code, IBaseData* data = nullptr) {
  (void)sink->OnResult(code, data);
}

// A failure reply carrying the server's code.
inline ComPtr<IBaseData> FailureReply(DWORD retCode) {
  // The server's code travels as a field of the reply, separate from the result code given to
  // Answer.
  ComPtr<IBaseData> reply;
  (void)BaseData::CreateData(reply.Put());
  (void)reply->SetDword(u"@CallbackResult_dwRetCode", retCode);
  return reply;
}

inline QString Str(IBaseData* data, const char16_t* key) {
  // The result of GetStr is dropped, so a missing key can look like an empty text; use Has to tell
  // them apart.
  QString text;
  (void)BaseData::GetStr(data, key, text);
  return text;
}

inline bool Has(IBaseData* data, const char16_t* key) {
  BYTE type = 0;
  return data && SUCCEEDED(data->GetType(key, &type));
}

}  // namespace info_test
