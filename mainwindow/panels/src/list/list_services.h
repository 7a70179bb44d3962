// What the contact list asks of other services while it adds and draws items. Each call looks
// its service up anew; a missing service gives the "nothing known" answer.
#pragma once

#include <QString>
#include <optional>

#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;

namespace homedeck::list {

// The per-user chat settings of the chat windows, declared up to the operations the lists
// use (its owner's declaration replaces this one; the slot order is the owner's).
struct ITalkpaneSetting : IUnknown {
  static constexpr IID iid = "{B453F4F0-459F-4C48-AEE4-2870559F0CE1}"_guid;
  virtual HRESULT GetSendMsgByEnter(BOOL* on) = 0;                                            // 3
  virtual HRESULT SetSendMsgByEnter(BOOL on) = 0;                                             // 4
  virtual HRESULT Reserved5() = 0;                                                            // 5
  virtual HRESULT Reserved6() = 0;                                                            // 6
  virtual HRESULT Reserved7() = 0;                                                            // 7
  virtual HRESULT Reserved8() = 0;                                                            // 8
  virtual HRESULT Reserved9() = 0;                                                            // 9
  virtual HRESULT Reserved10() = 0;                                                           // 10
  virtual HRESULT GetSendFileConfig(DWORD uin, BOOL* save, DWORD* degree, BSTR* folder) = 0;  // 11
  virtual HRESULT SetSendFileConfig(DWORD uin, BOOL save, DWORD degree, BSTR folder) = 0;     // 12
  virtual HRESULT Reserved13() = 0;                                                           // 13
  virtual HRESULT Reserved14() = 0;                                                           // 14
  virtual HRESULT Reserved15() = 0;                                                           // 15
  virtual HRESULT Reserved16() = 0;                                                           // 16
  virtual HRESULT Reserved17() = 0;                                                           // 17
  virtual HRESULT Reserved18() = 0;                                                           // 18
  virtual HRESULT GetTempBlackList(DWORD uin, IBaseArray** list) = 0;                         // 19
  virtual HRESULT SetTempBlackList(DWORD uin, IBaseArray* list) = 0;                          // 20
  virtual HRESULT IsInTempBlackList(DWORD uin, BOOL* found, LONG* index) = 0;                 // 21

 protected:
  ~ITalkpaneSetting() = default;
};

// The contact's status from the status service; nullopt without the service or on failure.
std::optional<WORD> ContactStatus(DWORD uin);
DWORD SelfUin();
// The remark the user wrote for the contact; empty when none.
QString Remark(DWORD uin);
QString LongNickname(DWORD uin);
// The head picture index of the contact's information record; 0 when unknown.
int InfoHeadIndex(DWORD uin);
bool HasMiniBlogService();
// The contact's unread miniblog item; nullopt when none or without the service.
std::optional<INT64> UnreadMiniBlog(DWORD uin);
QString MiniBlogText(INT64 itemId);
bool IsPutOut(DWORD uin);
bool IsInTempBlackList(DWORD uin);
// The discussion's receive setting: 0 when it holds none; the id itself when unknown.
DWORD DiscussRecvMsgType(DWORD discussion);

}  // namespace homedeck::list
