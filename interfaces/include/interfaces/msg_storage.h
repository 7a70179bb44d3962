// The message history: one database per signed-in account, divided into aspects (one per
// kind of conversation), record lists (one conversation, keyed by a Uin, group or
// discussion number) and records (one stored message with its attributes).
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IFile;
struct IIMMsgPack;
struct ISinkHelper;

inline constexpr CLSID CLSID_CMsgStorage = "{4E3048D6-2AEE-4450-896A-08C49F50801E}"_guid;
inline constexpr CLSID CLSID_CMsgAspect = "{899E0577-ACD5-4329-8414-34DD5FFA4AAC}"_guid;
inline constexpr CLSID CLSID_CMsgRecordList = "{BE4531C8-BC74-4310-B6E0-A9550210EEDE}"_guid;

// Aspect names the sessions write and the record window reads.
namespace MsgAspect {
inline constexpr char16_t kBuddy[] = u"我的好友";
inline constexpr char16_t kGroup[] = u"群列表";
inline constexpr char16_t kDiscuss[] = u"讨论组";
// Names no stored aspect: the "我的好友" records whose sender is not a buddy.
inline constexpr char16_t kTempSession[] = u"临时会话";
}  // namespace MsgAspect

// Delivery state of a sent message, kept in its record attributes ("cSendState"); received
// messages carry none.
namespace MsgSendState {
inline constexpr BYTE kSending = 1;
inline constexpr BYTE kSent = 2;
inline constexpr BYTE kFailed = 3;
}  // namespace MsgSendState

// One conversation. Out objects carry a reference for the caller; BSTRs are copies.
struct ZV_INTERFACE IMsgRecordList : IUnknown {
  static constexpr IID iid = "{00054588-4147-4F7F-9CBA-434D4E005CA1}"_guid;
  virtual HRESULT GetKey(LONG* key) = 0;
  virtual HRESULT SetData(IBaseData* data) = 0;
  virtual HRESULT GetData(IBaseData** data) = 0;
  virtual HRESULT SetName(BSTR name) = 0;
  virtual HRESULT GetName(BSTR* name) = 0;
  // Ascending record numbers.
  virtual HRESULT GetRecordIds(IBaseArray** ids) = 0;
  // S_OK, 1 when the number is not in the list, E_FAIL when it cannot be read.
  virtual HRESULT GetRecord(LONG id, IIMMsgPack** pack, IBaseData** attributes) = 0;
  virtual HRESULT GetRecordCount(LONG* count) = 0;
  virtual HRESULT AddRecord(IIMMsgPack* pack, IBaseData* attributes, LONG* id) = 0;
  // S_OK, 1 when the number is not in the list, E_FAIL.
  virtual HRESULT DeleteRecord(LONG id) = 0;
  virtual HRESULT Clear() = 0;

 protected:
  ~IMsgRecordList() = default;
};

// One kind of conversation.
struct ZV_INTERFACE IMsgAspect : IUnknown {
  static constexpr IID iid = "{3C3BEB77-0EE1-40BF-86FA-BD03C8F4DBDD}"_guid;
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT SetData(IBaseData* data) = 0;
  virtual HRESULT GetData(IBaseData** data) = 0;
  virtual HRESULT GetOrCreateRecordList(LONG key, IMsgRecordList** list, BOOL* created) = 0;
  // S_OK, 1 when the key is not known, E_FAIL.
  virtual HRESULT OpenRecordList(LONG key, IMsgRecordList** list) = 0;
  virtual HRESULT GetRecordListKeys(IBaseArray** keys) = 0;
  // S_OK, 1 when the key is not known, E_FAIL.
  virtual HRESULT DeleteRecordList(LONG key, BOOL removeRow) = 0;
  // Drops the cached list when nobody else holds it: S_OK when dropped, else 1.
  virtual HRESULT UnloadRecordList(LONG key) = 0;

 protected:
  ~IMsgAspect() = default;
};

// The history service.
struct ZV_INTERFACE IMsgStorage : IDispatch {
  static constexpr IID iid = "{4BB38BE8-8832-4846-BDD5-48CE6220E573}"_guid;
  // Opens the signed-in account's database file with its key (creating it when missing);
  // a database of another account that is open is written and closed first.
  virtual HRESULT Open(BSTR path, BSTR key) = 0;
  virtual HRESULT CreateAspect(BSTR name, IMsgAspect** aspect) = 0;
  virtual HRESULT GetAspectNames(IBaseArray** names) = 0;
  // S_OK, 1 when the name is not known, E_FAIL.
  virtual HRESULT OpenAspect(BSTR name, IMsgAspect** aspect) = 0;
  virtual HRESULT DeleteAspect(BSTR name, BOOL removeRow) = 0;
  virtual HRESULT DeleteAllRecords() = 0;
  // Commits what was written; 1.
  virtual HRESULT Flush() = 0;
  // The result reaches `sink` before Search returns: -2 with "arrdwID", -3 on a database
  // error. E_FAIL for an empty text or while another search waits.
  virtual HRESULT Search(BSTR text, BSTR aspect, IBaseArray* keys, DWORD sender, DWORD reserved, ISinkHelper* sink,
                         LONG since) = 0;
  virtual HRESULT CancelSearch() = 0;
  virtual HRESULT GetRecordById(LONG id, BSTR* aspect, LONG* key, BSTR* listName, IIMMsgPack** pack,
                                IBaseData** attributes) = 0;
  // Text exports: UTF-8 with a byte-order mark, lines ended by CR LF. S_OK always.
  virtual HRESULT ExportAll(BSTR path) = 0;
  virtual HRESULT ExportRecordList(BSTR aspect, LONG key, BSTR path) = 0;
  virtual HRESULT ExportRecordLists(BSTR aspect, IBaseArray* keys, IFile* file, LONG reserved) = 0;
  virtual HRESULT Reserved(LONG first, LONG second, LONG third) = 0;
  // The time of the list's newest record; 0 when there is none. S_OK always.
  virtual HRESULT GetLastMsgTime(BSTR aspect, LONG key, LONG* time) = 0;

 protected:
  ~IMsgStorage() = default;
};

// Kernel's own operations on the history: the delivery state of a sent record and the close
// at sign-out.
struct ZV_INTERFACE IMsgStorageInternal : IUnknown {
  static constexpr IID iid = "{6F1C2E54-3A8B-4D07-9E61-2B5C7A90D4E3}"_guid;
  // Replaces the stored attributes of a record (and those a loaded list caches).
  virtual HRESULT SetRecordAttributes(LONG id, IBaseData* attributes) = 0;
  // Commits and closes the open database; every cached aspect and list is dropped.
  virtual HRESULT Close() = 0;

 protected:
  ~IMsgStorageInternal() = default;
};
