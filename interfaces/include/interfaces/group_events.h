// The group event sinks: any module registers one at the core object's extension point of
// IGroupEventSink's identifier; the group code collects the sinks afresh for every event and
// calls them one after the other (a sink registered during the calls hears the next event).
#pragma once

#include <cstdint>

#include "port/com.h"

struct IBaseArray;
struct IBaseData;

struct ZV_INTERFACE IGroupEventSink : IUnknown {
  static constexpr IID iid = "{9C8E26C5-B36C-4E5A-B140-1CF6128E3229}"_guid;
  // `extra` is a number for most events and an IBaseData* for events 20 and 21.
  virtual HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t extra) = 0;
  virtual HRESULT OnGroupSysMsgEvent(LONG kind, DWORD group, IBaseData* notice) = 0;
  virtual HRESULT OnGroupMessages(DWORD group, IBaseArray* messages) = 0;

 protected:
  ~IGroupEventSink() = default;
};

namespace GroupEvent {

inline constexpr LONG kEnteredList = 1;  // a group fetched from outside the list entered it
inline constexpr LONG kLeftList = 2;     // a group left the list (or the server refused it)
inline constexpr LONG kInfoChanged = 3;
inline constexpr LONG kMembersMerged = 4;
inline constexpr LONG kCreatorChanged = 10;
inline constexpr LONG kAdminChanged = 11;
inline constexpr LONG kPicturesArrived = 20;  // extra: a data object
inline constexpr LONG kPictureFailed = 21;    // extra: a data object
inline constexpr LONG kCustomHeadChanged = 23;
inline constexpr LONG kBriefRecord = 24;
inline constexpr LONG kReceiveSettingsChanged = 25;

}  // namespace GroupEvent
