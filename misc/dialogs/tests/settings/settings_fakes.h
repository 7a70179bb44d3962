// Stand-ins for the services the settings pages store into, each recording what was written.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "addbuddy/reply_sink.h"
#include "interfaces/black_list.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "interfaces/hot_keys.h"
#include "interfaces/login_account.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "testing/stubs/audio_device_stubs.h"
#include "testing/stubs/chat_session_stubs.h"
#include "testing/stubs/contact_status_stubs.h"
#include "testing/stubs/homedeck_setting_stubs.h"

namespace settings_test {

// Answers the general, sound, status and buddy settings from plain fields, which a test sets
// before the page loads. Setters fall into two kinds. Most change the field, so a later read
// returns the new value; those for sound and status only append to their write list, so a later
// read still returns what the test put there.
class FakeSettings final : public ComObject<FakeSettings, SingleThreadCount, testing_stubs::HomedeckSettingStub> {
 public:
  // GetSoundConfig copies from this object, so it has to exist before a page asks; tests add
  // single sound fields to it afterwards.
  FakeSettings() { (void)BaseData::CreateData(sound.Put()); }

  BOOL autoStart = FALSE, topMost = FALSE, autoHide = TRUE, noExit = TRUE;
  // A failure code here makes the save fail: the attempt is still listed in topMostWrites, but
  // topMost keeps its old value.
  HRESULT topMostAnswer = S_OK;  // what SetTopMost answers
  std::vector<BOOL> topMostWrites;
  ComPtr<IBaseData> sound;
  // Holds the very objects handed in, not copies, so a test reads the fields from them after the
  // save.
  std::vector<ComPtr<IBaseData>> soundWrites;
  // Member order matters: SetStatusConfig and the tests fill this by position, so {FALSE, 10, 2,
  // FALSE} means off, 10 minutes, target 2, not busy.
  struct Status {
    BOOL on = TRUE;
    DWORD minutes = 5;
    BYTE target = 3;
    BOOL busy = TRUE;
  } status;
  std::vector<Status> statusWrites;
  DWORD buddyType = 0;
  std::vector<DWORD> buddyWrites;
  BYTE updateMode = 1;
  DWORD microphoneSize = 30, speakerSize = 100;
  std::vector<DWORD> microphoneWrites, speakerWrites;

  // The comma expression assigns first and then yields S_OK as the result; the one-line getters
  // and setters below work the same way. The out pointer is written without a null check, so
  // callers must pass a real one.
  HRESULT GetAutoStart(BOOL* on) override { return *on = autoStart, S_OK; }
  HRESULT SetAutoStart(BOOL on) override { return autoStart = on, S_OK; }
  HRESULT GetTopMost(BOOL* on) override { return *on = topMost, S_OK; }
  HRESULT SetTopMost(BOOL on) override {
    // Recorded before the answer is considered, so a test can tell a refused write from one that
    // was not attempted.
    topMostWrites.push_back(on);
    if (SUCCEEDED(topMostAnswer)) topMost = on;
    return topMostAnswer;
  }
  HRESULT GetAutoHide(BOOL* on) override { return *on = autoHide, S_OK; }
  HRESULT SetAutoHide(BOOL on) override { return autoHide = on, S_OK; }
  HRESULT GetNoExit(BOOL* on) override { return *on = noExit, S_OK; }
  HRESULT SetNoExit(BOOL on) override { return noExit = on, S_OK; }
  HRESULT GetSoundConfig(DWORD, IBaseData* config) override { return sound->CopyTo(config); }
  // Leaves the sound field alone: a window opened later loads the test's original choices, not the
  // saved ones.
  HRESULT SetSoundConfig(DWORD, IBaseData* config) override {
    soundWrites.emplace_back(config);
    return S_OK;
  }
  HRESULT GetStatusConfig(DWORD, BOOL* on, DWORD* minutes, BYTE* target, BOOL* busy) override {
    *on = status.on, *minutes = status.minutes, *target = status.target, *busy = status.busy;
    return S_OK;
  }
  HRESULT SetStatusConfig(DWORD, BOOL on, DWORD minutes, BYTE target, BOOL busy) override {
    // Only recorded; status keeps the loaded values, so with the defaults a reload gives 5 minutes
    // even after 99 was saved.
    statusWrites.push_back({on, minutes, target, busy});
    return S_OK;
  }
  HRESULT GetUpdateMode(DWORD, BYTE* mode) override { return *mode = updateMode, S_OK; }
  HRESULT SetUpdateMode(DWORD, BYTE mode) override { return updateMode = mode, S_OK; }
  HRESULT GetMicrophoneSize(DWORD* size) override { return *size = microphoneSize, S_OK; }
  HRESULT SetMicrophoneSize(DWORD size) override {
    microphoneWrites.push_back(size);
    return microphoneSize = size, S_OK;
  }
  HRESULT GetSpeakerSize(DWORD* size) override { return *size = speakerSize, S_OK; }
  HRESULT SetSpeakerSize(DWORD size) override {
    speakerWrites.push_back(size);
    return speakerSize = size, S_OK;
  }
  // Builds a new object on each call from the current buddyType. Detach passes the reference to
  // the caller, who has to release it.
  HRESULT GetBuddyConfig(DWORD uin, IBaseData** config) override {
    ComPtr<IBaseData> entry;
    (void)BaseData::CreateData(entry.Put());
    (void)entry->SetDword(u"dwUin", uin);
    (void)entry->SetDword(u"dwType", buddyType);
    *config = entry.Detach();
    return S_OK;
  }
  HRESULT SetBuddyConfig(DWORD, IBaseData* config) override {
    // Initialised because the result of the read is ignored; otherwise a failed read could record
    // an indeterminate value.
    DWORD type = 0;
    (void)config->GetDword(u"dwType", &type);
    buddyWrites.push_back(type);
    // Fed back to GetBuddyConfig, so a test that reopens the window must reset buddyType if it
    // wants the earlier choice shown.
    buddyType = type;
    return S_OK;
  }

 private:
  // Private, so an instance on the stack or a delete from outside does not compile; the fixture
  // creates the fakes with Make and holds them in a ComPtr.
  ~FakeSettings() = default;
};

// Plays the chat window's settings in the same manner: the simple switches are stored and read
// back, while the received-file settings and the temporary black list are only recorded on
// writing.
class FakeChatSettings final
    : public ComObject<FakeChatSettings, SingleThreadCount, testing_stubs::TalkpaneSettingStub> {
 public:
  BOOL sendByEnter = TRUE, autoShow = FALSE, sidebar = FALSE;
  std::vector<BOOL> sendKeyWrites;
  // The defaulted comparison lets a test compare the whole write list in one expectation, which
  // checks the number of writes as well as their values.
  struct FileReceive {
    BOOL save = TRUE;
    DWORD degree = 1;
    QString folder = QStringLiteral("/home/alice/ZV");
    bool operator==(const FileReceive&) const = default;
  } fileReceive;
  std::vector<FileReceive> fileReceiveWrites;
  std::vector<DWORD> tempBlocked;
  std::vector<std::vector<DWORD>> tempBlackListWrites;

  // Returns a new array with one entry per number under dwTempID. With nothing blocked the array
  // is empty, and the call still succeeds.
  HRESULT GetTempBlackList(DWORD, IBaseArray** list) override {
    ComPtr<IBaseArray> entries;
    (void)BaseData::CreateArray(entries.Put());
    for (const DWORD uin : tempBlocked) {
      ComPtr<IBaseData> entry;
      (void)entries->CreateData(entry.Put());
      (void)entry->SetDword(u"dwTempID", uin);
    }
    *list = entries.Detach();
    return S_OK;
  }
  HRESULT SetTempBlackList(DWORD, IBaseArray* list) override {
    std::vector<DWORD> uins;
    // Starts at zero so that the loop does not run on an undefined count should GetCount fail.
    UINT count = 0;
    (void)list->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> entry;
      // An entry that cannot be fetched is skipped, so the recorded list may be shorter than the
      // one passed in.
      if (SUCCEEDED(list->GetData(i, entry.Put()))) uins.push_back(BaseData::ReadDword(entry.get(), u"dwTempID"));
    }
    // An emptied list is recorded as one empty vector, which a test can tell from no save at all,
    // where the outer list stays empty. tempBlocked is not changed.
    tempBlackListWrites.push_back(uins);
    return S_OK;
  }

  // The folder string is detached from its wrapper, so the caller owns it and has to free it.
  HRESULT GetSendFileCfg(DWORD, BOOL* save, DWORD* degree, BSTR* folder) override {
    *save = fileReceive.save, *degree = fileReceive.degree;
    *folder = BStr(fileReceive.folder).Detach();
    return S_OK;
  }
  // Does not touch fileReceive; a test compares the recorded write with the values it had loaded.
  HRESULT SetSendFileCfg(DWORD, BOOL save, DWORD degree, BSTR folder) override {
    fileReceiveWrites.push_back({save, degree, ToQString(folder)});
    return S_OK;
  }

  HRESULT GetSendMsgByEnter(BOOL* on) override { return *on = sendByEnter, S_OK; }
  HRESULT SetSendMsgByEnter(BOOL on) override {
    sendKeyWrites.push_back(on);
    return sendByEnter = on, S_OK;
  }
  HRESULT GetAutoShow(BOOL* on) override { return *on = autoShow, S_OK; }
  HRESULT SetAutoShow(BOOL on) override { return autoShow = on, S_OK; }
  HRESULT GetShowSidebar(BOOL* on) override { return *on = sidebar, S_OK; }
  HRESULT SetShowSidebar(BOOL on) override { return sidebar = on, S_OK; }

 private:
  ~FakeChatSettings() = default;
};

// Serves two stored hot keys by name and records saves apart from them, so stored remains what the
// page loaded however often it saves.
class FakeHotKeys final : public ComObject<FakeHotKeys, SingleThreadCount, DispatchStub<IHotKeyMgr>> {
 public:
  // Modifiers are bits: 1 for Shift, 2 for Ctrl and 4 for Alt, so 3 is Ctrl+Shift. The key is a
  // virtual-key code, which for a letter equals its upper-case character.
  struct Key {
    QString name;
    DWORD modifiers, key;
    bool operator==(const Key&) const = default;
  };
  std::vector<Key> stored{{QStringLiteral("PickUpMsg"), 3, 'Z'}, {QStringLiteral("Camera"), 3, 'D'}};
  std::vector<Key> writes;

  HRESULT RegisterHotKeys() override { return S_OK; }
  // Searches in order, so the first of two equal names would win. A match is reported with
  // usesDefault FALSE even when its keys equal the defaults; an unknown name fails and leaves the
  // outputs unwritten.
  HRESULT GetHotKey(BSTR name, BOOL* usesDefault, DWORD* modifiers, DWORD* key) override {
    for (const Key& entry : stored)
      if (entry.name == ToQString(name))
        return *usesDefault = FALSE, *modifiers = entry.modifiers, *key = entry.key, S_OK;
    return E_INVALIDARG;
  }
  // The BOOL argument is dropped, so a test cannot see from writes what the page passed for it.
  HRESULT SetHotKey(BSTR name, BOOL, DWORD modifiers, DWORD key) override {
    writes.push_back({ToQString(name), modifiers, key});
    return S_OK;
  }

 private:
  ~FakeHotKeys() = default;
};

// Stands in for the server's side of the verification setting. Requests return S_OK at once and
// keep the caller's sink; no answer comes until the test calls OnResult on that sink, which lets
// it choose both the result and the moment. A newer request replaces the sink of an older one.
class FakeRights final : public ComObject<FakeRights, SingleThreadCount, DispatchStub<IRightInfoMgr>> {
 public:
  ComPtr<IKeyedSinkBase> querySink;
  ComPtr<ISinkHelper> changeSink;
  std::vector<BYTE> sent;
  std::vector<DWORD> blocked;
  std::vector<std::vector<DWORD>> blackListWrites;

  HRESULT QueryAddBuddyAuth(DWORD, IKeyedSinkBase* sink) override {
    querySink = ComPtr<IKeyedSinkBase>(sink);
    return S_OK;
  }
  HRESULT SetAddBuddyAuth(IBaseData* setting, ISinkHelper* sink) override {
    // Should the read leave this untouched, 0xFF appears in sent, so a setting without a type
    // cannot be mistaken for type 0.
    BYTE type = 0xFF;
    (void)setting->GetByte(u"cAddBuddyAuthType", &type);
    sent.push_back(type);
    changeSink = ComPtr<ISinkHelper>(sink);
    return S_OK;
  }
  // Cancelling fails and the held sinks stay in place, so a test can still deliver an answer after
  // the page has gone.
  HRESULT CancelQueryAddBuddyAuth(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelSetAddBuddyAuth(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT SyncBlackList(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelSyncBlackList(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT GetBlackList(IBaseArray** uins) override {
    *uins = BaseData::DwordArray(blocked).Detach();
    return S_OK;
  }
  HRESULT IsInBlackList(DWORD, BOOL*, BOOL*) override { return E_NOTIMPL; }
  // Records the whole list passed in. blocked stays as it was, and the sink gets no answer.
  HRESULT UpdateBlackList(IBaseArray* list, ISinkHelper*) override {
    blackListWrites.push_back(BaseData::DwordsOf(list));
    return S_OK;
  }
  HRESULT CancelUpdateBlackList(ISinkHelper*) override { return E_NOTIMPL; }

 private:
  ~FakeRights() = default;
};

// Keeps each configuration handed over for the automatic status change, for tests to read the
// fields from.
class FakeStatusMgr final : public ComObject<FakeStatusMgr, SingleThreadCount, testing_stubs::ContactStatusStub> {
 public:
  std::vector<ComPtr<IBaseData>> configs;
  HRESULT SetAutoChangeConfig(IBaseData* config) override {
    configs.emplace_back(config);
    return S_OK;
  }

 private:
  ~FakeStatusMgr() = default;
};

// The sound devices, their two options and levels; the level test reports to `levelWindow`,
// to which the test sends the input levels.
class FakeAudioDevices final
    : public ComObject<FakeAudioDevices, SingleThreadCount, testing_stubs::AudioDeviceMgrStub> {
 public:
  // The names offered as input devices; a test may clear or extend the list before the page asks.
  std::vector<QString> inputs{QStringLiteral("USB Mic")};
  LONG silenceSuppress = 1, echoCancel = 0;
  std::vector<LONG> speakerLevels, microphoneLevels;
  HWND levelWindow = nullptr;

  // Adds nothing, so the caller's array stays as it was passed and no output device is reported.
  HRESULT GetSoundOutPutDevices(IBaseArray*) override { return S_OK; }
  // Appends to the caller's array without clearing it, so asking twice with the same array would
  // list the devices twice.
  HRESULT GetSoundInPutDevices(IBaseArray* devices) override {
    for (const QString& name : inputs) {
      ComPtr<IBaseData> device;
      (void)devices->CreateData(device.Put());
      (void)device->SetStr(u"strDesc", BaseData::Wide(name));
    }
    return S_OK;
  }
  HRESULT SetOutPutVolume(LONG volume) override { return speakerLevels.push_back(volume), S_OK; }
  HRESULT SetMicGain(LONG gain) override { return microphoneLevels.push_back(gain), S_OK; }
  HRESULT SetSilenceSuppress(LONG on) override { return silenceSuppress = on, S_OK; }
  HRESULT GetSilenceSuppress(LONG* on) override { return *on = silenceSuppress, S_OK; }
  HRESULT SetEchoCancel(LONG on) override { return echoCancel = on, S_OK; }
  HRESULT GetEchoCancel(LONG* on) override { return *on = echoCancel, S_OK; }
  // Just the window is kept of all the arguments; a non-null levelWindow therefore means that a
  // level test is running, and StopDeviceTest sets it back to null.
  HRESULT StartDeviceTest(HWND window, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) override {
    return levelWindow = window, S_OK;
  }
  HRESULT StopDeviceTest() override { return levelWindow = nullptr, S_OK; }

 private:
  ~FakeAudioDevices() = default;
};

// The own contact's record, as the contact information service hands out copies of it.
class FakeContacts final : public ComObject<FakeContacts, SingleThreadCount, IContactInfoCore> {
 public:
  FakeContacts() { (void)BaseData::CreateData(own.Put()); }
  ComPtr<IBaseData> own;
  bool ownKnown = true;            // false: the own record has not arrived
  std::map<DWORD, QString> names;  // of other users

  // The number 1000 is the user's own and must match the fixture's selfUin. The caller receives a
  // fresh copy, so changing it does not alter own.
  HRESULT GetContactInfo(DWORD uin, LONG, IBaseData** data) override {
    if (uin == 1000 && !ownKnown) return E_FAIL;
    ComPtr<IBaseData> copy;
    (void)BaseData::CreateData(copy.Put());
    (void)own->CopyTo(copy.get());
    // Another user's record starts as a copy of the own one, with name and gender replaced, so its
    // other fields are those of own. Looking up a number missing from names inserts an empty name,
    // which the page then shows as blank.
    if (uin != 1000) {
      (void)copy->SetStr(u"strName", BaseData::Wide(names[uin]));
      (void)copy->SetByte(u"cGender", 1);
    }
    *data = copy.Detach();
    return S_OK;
  }
  // Reports ready even while ownKnown is false, so the service can be up and the own record still
  // absent.
  HRESULT IsReady(LONG* ready) override { return *ready = 1, S_OK; }
  HRESULT RequestBasicInfo(IBaseArray*, IKeyedSinkBase*, DWORD*) override { return E_NOTIMPL; }
  HRESULT CancelBasicInfoRequests(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT RequestAllBuddyInfo(LONG, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelAllBuddyInfoRequest(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT UpdateRichInfo(DWORD, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelUpdateRichInfo(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT UploadSelfRichInfo(IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelUploadSelfRichInfo(ISinkHelper*) override { return E_NOTIMPL; }

 private:
  ~FakeContacts() = default;
};

// One saved account per Uin; records what the settings hand back.
class FakeAccounts final : public ComObject<FakeAccounts, SingleThreadCount, DispatchStub<ILoginAccountMgr>> {
 public:
  // Compared as a whole in the tests; the order uin, state, autoLogin is also the order of the
  // braces in SetConfig.
  struct Saved {
    DWORD uin;
    BYTE state;
    bool autoLogin;
    bool operator==(const Saved&) const = default;
  };
  std::vector<Saved> accounts;
  std::vector<Saved> updates;  // uin 0: the current entry
  // Counts calls to SaveConfig, so a test can tell settings that were only handed over from
  // settings also saved.
  int saves = 0;

  HRESULT SetConfig(IBaseData* settings) override {
    BOOL autoLogin = FALSE;
    BYTE state = 0;
    (void)settings->GetBool(u"boolAutoLogin", &autoLogin);
    (void)settings->GetByte(u"cState", &state);
    // BOOL is an int: the comparison turns any non-zero value into true and avoids a narrowing
    // conversion, which the braces would reject.
    updates.push_back({0, state, autoLogin != FALSE});
    return S_OK;
  }
  HRESULT GetConfig(IBaseData**) override { return E_NOTIMPL; }
  HRESULT SaveConfig() override { return ++saves, S_OK; }
  // Appends one record per account to the caller's array; with no accounts the array is left as
  // passed and the call succeeds.
  HRESULT GetAccountList(IBaseArray* list) override {
    for (const Saved& saved : accounts) {
      ComPtr<IBaseData> record;
      (void)list->CreateData(record.Put());
      (void)record->SetDword(u"dwUin", saved.uin);
      (void)record->SetByte(u"cState", saved.state);
      (void)record->SetBool(u"boolAutoLogin", saved.autoLogin);
    }
    return S_OK;
  }
  HRESULT GetAccount(BSTR, IBaseData*) override { return E_NOTIMPL; }
  HRESULT ClearPassword(BSTR) override { return E_NOTIMPL; }
  HRESULT RemoveAccount(BSTR) override { return E_NOTIMPL; }
  HRESULT RemoveAllAccounts() override { return E_NOTIMPL; }

 private:
  ~FakeAccounts() = default;
};

}  // namespace settings_test
