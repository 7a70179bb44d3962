// Stand-ins for the services the application controls and windows call (contact searcher,
// remarks, contact information, groups, discussions, chat sessions, the miscellaneous
// application, the main-window manager, own-stock searcher and manager),
// served from the component module libzv_ui_fakes.so. The test and the module share this
// state; UiCore empties it.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QString>

#include "interfaces/callback_sinks.h"
#include "port/com.h"
#include "testing/stubs/fake_chat_sessions.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/fake_remarks.h"

struct IBaseArray;
struct IBaseData;

namespace testing_ui {

inline constexpr CLSID CLSID_FakeContactSearcher = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F61}"_guid;
inline constexpr CLSID CLSID_FakeRemarks = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F62}"_guid;
inline constexpr CLSID CLSID_FakeContactInfo = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F63}"_guid;
inline constexpr CLSID CLSID_FakeGroups = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F64}"_guid;
inline constexpr CLSID CLSID_FakeDiscussions = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F65}"_guid;
inline constexpr CLSID CLSID_FakeChatSessions = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F66}"_guid;
inline constexpr CLSID CLSID_FakeMiscApp = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F67}"_guid;
inline constexpr CLSID CLSID_FakeHomedeck = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F68}"_guid;
inline constexpr CLSID CLSID_FakeStockSearcher = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F69}"_guid;
inline constexpr CLSID CLSID_FakeStockMgr = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F6A}"_guid;

struct UiState {
  UiState();

  // Contact searcher: the canned answer of each search kind (null: no array).
  ComPtr<IBaseArray> buddyHits;
  ComPtr<IBaseArray> groupHits;
  ComPtr<IBaseArray> discussionHits;
  std::map<DWORD, ComPtr<IBaseArray>> memberHits;  // by group or discussion
  std::vector<QString> searchTexts;

  ComPtr<testing_stubs::FakeRemarks> remarks = testing_stubs::FakeRemarks::Make();
  struct Contact {
    QString name;
    WORD headIndex = 0;
    BYTE gender = 0;  // "cGender": 1 male
  };
  std::map<DWORD, Contact> contacts;
  int contactInfoReads = 0;  // calls of the contact-information service's GetContactInfo

  struct Group {
    QString name;
    BYTE memberFlag = 0;
    DWORD permission = 0;
    std::vector<DWORD> members;
    // Information values written only when set: "cReceiveMsgType", "strGroupGonggao",
    // "dwGroupOption".
    std::optional<BYTE> receiveMsgType;
    std::optional<QString> notice;
    std::optional<DWORD> option;
    // Roles of listed members.
    std::set<DWORD> admins;
    DWORD owner = 0;
    // Recorded: SetRecvMsgType and QuitGroup on the group.
    std::vector<BYTE> receiveTypes;
    int quits = 0;
    // Lecture rooms (number, name) and the room of each listed member (room 0 when missing).
    std::vector<std::pair<DWORD, QString>> rooms;
    std::map<DWORD, DWORD> memberRooms;
  };
  std::map<DWORD, Group> groups;  // the user's groups, in number order
  struct Discussion {
    QString name;
    std::vector<DWORD> members;
    std::optional<DWORD> receiveType;  // unset: the receive type cannot be read
    // Rename and Quit answer these and are recorded.
    HRESULT renameAnswer = S_OK;
    HRESULT quitAnswer = S_OK;
    std::vector<QString> renames;
    int quits = 0;
    ComPtr<IKeyedSinkBase> quitCallback;  // the sink of the last Quit
    std::vector<DWORD> receiveTypes;      // SetMsgRecvType
  };
  std::map<DWORD, Discussion> discussions;

  // The chat session router: OpenSession hands out only the sessions set in `open` (S_OK and
  // none for others).
  ComPtr<testing_stubs::FakeChatSessions> chatSessions = testing_stubs::FakeChatSessions::Make();

  struct JoinRequest {
    DWORD group;
    QString name;
  };
  std::vector<JoinRequest> joinRequests;
  ComPtr<testing_stubs::FakeHomedeck> homedeck = testing_stubs::FakeHomedeck::Make();

  // Own stocks: the searcher's canned hits and the manager's list.
  ComPtr<IBaseArray> stockHits;
  std::vector<QString> stockSearches;
  ComPtr<IBaseArray> ownStocks;
};
UiState& State();
void ResetState();

// Data-object builders for tests.
ComPtr<IBaseData> NewData();
ComPtr<IBaseArray> NewArray();
// An own-stock hit: "dwFolderID", "dwStockIndex" and "pStkRefData" with the market, code and name.
ComPtr<IBaseData> StockHit(DWORD folder, DWORD index, DWORD market, const QString& code, const QString& name);
// An own-stock key: "dwMarketType" and "strStockCode".
ComPtr<IBaseData> StockKey(DWORD market, const QString& code);

}  // namespace testing_ui
