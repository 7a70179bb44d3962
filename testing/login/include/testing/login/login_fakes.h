// Stand-ins for the services that the sign-in asks of other parts of the system, served from
// the component module libzv_login_fakes.so. The test and the module share this state.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "interfaces/msg_pack.h"
#include "port/com.h"
#include "testing/stubs/fake_contact_status.h"

struct IBaseData;

namespace testing_login {

inline constexpr CLSID CLSID_FakeContactStatus = "{9C1D2E3F-4A5B-4C6D-8E7F-0A1B2C3D4E5F}"_guid;
inline constexpr CLSID CLSID_FakeMsgStorage = "{3B7E91A4-52C8-4D0F-9E6A-7C2B1D8F4A63}"_guid;
inline constexpr CLSID CLSID_FakeAutoUpGrade = "{C84D2F17-6A3E-4B59-8D0C-E1F27A9B5C36}"_guid;
inline constexpr CLSID CLSID_FakeContactAccounts = "{E2A6C813-94D7-4B1F-A3C5-6D80F19B2E74}"_guid;

// The contact status service (other contacts without a status: 255), and the own Uin's
// updates of the per-contact account values.
struct FakeStatusState {
  ComPtr<testing_stubs::FakeContactStatus> status = testing_stubs::FakeContactStatus::Make();
  int selfUinUpdates = 0;  // UpdateSelfUin of the per-contact account values
};
FakeStatusState& StatusState();

// The history databases opened, in order: plain path and key; and the stored messages that
// GetRecordById answers by id (none: E_FAIL), which a test empties before its core ends.
struct FakeHistoryState {
  struct Open {
    QString path;
    QString key;
  };
  std::vector<Open> opens;
  struct Record {
    ComPtr<IIMMsgPack> pack;
    ComPtr<IBaseData> attributes;  // "strSenderShowName", "bSelfMsg"
  };
  std::map<LONG, Record> records;
};
FakeHistoryState& HistoryState();

// The upgrade starter as the sign-in drives it: what it was told and what it did.
struct FakeUpgradeState {
  DWORD eventWindow = 0;
  DWORD orderedType = 0;
  QString url;
  DWORD type = 3;       // the starter's type before any order
  LONG userAgrees = 0;  // the prompt's answer
  int prompts = 0;
  std::function<void()> whilePrompting;  // what happens while the prompt's own loop runs
  std::vector<QString> steps;            // "WriteInstallPath", "WriteUpgradeSettings", "StartUpgrader(hidden)", ...
};
FakeUpgradeState& UpgradeState();

}  // namespace testing_login
