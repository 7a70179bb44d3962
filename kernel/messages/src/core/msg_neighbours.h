// What the messages ask of the contact, group and discussion services: names, blocking, the
// relation of a peer met in a chat, the three-minute online mark, and which groups and
// discussions the user shares with a peer. Each call looks the services up anew and holds
// nothing. The discussion interfaces are declared up to the operations used (their owners'
// slot order) in a namespace of their own, so that the owners' headers never clash with them;
// the group interfaces come from the group code.
#pragma once

#include <set>

#include <QString>

#include "kernel/groups/group.h"
#include "kernel/groups/group_events.h"
#include "kernel/groups/group_mgr.h"
#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;

namespace msgneighbours {

// The group object, the group list manager and the group event sinks are Kernel's own.
using ::IGroup;
using ::IGroupEventSink;
using ::IGroupMgr;

struct IDiscuss : IUnknown {
  static constexpr IID iid = "{74041F69-475F-4579-93E8-DEC0068D6217}"_guid;
  virtual HRESULT Refresh(IUnknown* callback) = 0;
  virtual HRESULT Rename(BSTR name, IUnknown* callback) = 0;
  virtual HRESULT ModifyMembers(IBaseArray* members, LONG operation, IUnknown* callback) = 0;
  virtual HRESULT WatchMemberStatus() = 0;
  virtual HRESULT StopWatchMemberStatus() = 0;
  virtual HRESULT LoadMemberNames(IUnknown* callback) = 0;
  virtual HRESULT Quit(IUnknown* callback) = 0;
  virtual HRESULT GetData(IBaseData** data) = 0;
  virtual HRESULT GetMember(DWORD uin, IBaseData** member) = 0;
  virtual HRESULT GetMemberList(IBaseArray** members) = 0;

 protected:
  ~IDiscuss() = default;
};

struct IDiscussMgr : IUnknown {
  static constexpr IID iid = "{1EEE3601-6207-41BB-B2D7-65D34C3BE437}"_guid;
  virtual HRESULT CreateDiscuss(IBaseData* input, IUnknown* callback) = 0;
  virtual HRESULT GetDiscuss(DWORD id, IDiscuss** discussion) = 0;
  virtual HRESULT GetDiscussList(IBaseArray** ids) = 0;

 protected:
  ~IDiscussMgr() = default;
};

// Group and discussion events, as far as the messages are concerned.
inline constexpr LONG kGroupEventGone = 2;

struct IDiscussEventSink : IUnknown {
  static constexpr IID iid = "{510B865D-7691-48E5-9F26-1A865DC25D08}"_guid;
  virtual HRESULT OnDiscussEvent(LONG event, DWORD discussion, IUnknown* data) = 0;
  virtual HRESULT OnDiscussOther(LONG event, DWORD discussion, IUnknown* data) = 0;
  virtual HRESULT OnDiscussMessages(DWORD discussion, IBaseArray* messages) = 0;

 protected:
  ~IDiscussEventSink() = default;
};
inline constexpr LONG kDiscussEventRemoved = 104;

DWORD SelfUin();
// The display name, or empty when nothing is known.
QString ContactNameEx(DWORD uin);
// The display name, else the number itself.
QString ContactName(DWORD uin);
bool IsBuddy(DWORD uin);
// In the black list and not a buddy.
bool IsBlocked(DWORD uin);
DWORD RelationType(DWORD uin);
void SetRelationType(DWORD uin, DWORD type);
// Shows the contact online for three minutes.
void SetTempOnline(DWORD uin);
void AddRecent(DWORD uin, DWORD time);
// The groups / discussions whose member lists hold the Uin.
std::set<DWORD> SharedGroups(DWORD uin);
std::set<DWORD> SharedDiscussions(DWORD uin);

}  // namespace msgneighbours
