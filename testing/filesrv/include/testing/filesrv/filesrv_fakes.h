// Stand-ins for the services the picture queues and the discussions ask of the rest of the
// system: the session ticket of the file servers, the picture server list, and the group and
// discussion session managers (whose sessions record what they are handed). Served from the
// component module libzv_filesrv_fakes.so; the test and the module share this state.
#pragma once

#include <vector>

#include <QByteArray>

#include "port/com.h"

struct IBaseData;

namespace testing_filesrv {

inline constexpr CLSID CLSID_FakeTicketMgr = "{5B1C7E02-94A3-4F6D-8E21-3C7D90A6B415}"_guid;
inline constexpr CLSID CLSID_FakeServerListMgr = "{C04E2A71-6D3B-49F8-A5C2-7E19B83D6F20}"_guid;
inline constexpr CLSID CLSID_FakeGroupSessionMgr = "{2F9D4B63-0A7E-4C18-B3D5-91E6C24A8F37}"_guid;
inline constexpr CLSID CLSID_FakeDiscussSessionMgr = "{A7E31C58-2B94-4D0F-86A1-5C3F0E9D72B6}"_guid;

struct ListedFileServer {
  DWORD ip = 0;  // first octet in the lowest byte
  WORD port = 0;
  BYTE netType = 0;
};

struct SessionCall {
  BYTE kind = 0;  // 1 group, 2 discussion
  DWORD number = 0;
  ComPtr<IBaseData> data;  // the message or the send record
};

struct FileServerWorld {
  QByteArray ticket;                      // "bufTicketData" of ticket type 1; none when empty
  std::vector<ListedFileServer> servers;  // server list of kind 6
  std::vector<SessionCall> picturesReady;
  std::vector<SessionCall> sendPrepared;
  std::vector<DWORD> removedDiscussSessions;
};
FileServerWorld& FileWorld();

}  // namespace testing_filesrv
