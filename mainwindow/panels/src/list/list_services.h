// What the contact list asks of other services while it adds and draws items. Each call looks
// its service up anew through the given source; a missing service gives the "nothing known"
// answer.
#pragma once

#include <optional>

#include <QString>

#include "interfaces/talkpane_setting.h"
#include "port/bstr.h"
#include "port/com.h"
#include "shared/service_source.h"

struct IIMMsgChainMgr;

namespace homedeck::list {

// The contact's status from the status service; nullopt without the service or on failure.
std::optional<WORD> ContactStatus(const ServiceSource& services, DWORD uin);
DWORD SelfUin(const ServiceSource& services);
// The remark the user wrote for the contact; empty when none.
QString Remark(const ServiceSource& services, DWORD uin);
QString LongNickname(const ServiceSource& services, DWORD uin);
// The head picture index of the contact's information record; 0 when unknown.
int InfoHeadIndex(const ServiceSource& services, DWORD uin);
bool HasMiniBlogService(const ServiceSource& services);
// The contact's unread miniblog item; nullopt when none or without the service.
std::optional<INT64> UnreadMiniBlog(const ServiceSource& services, DWORD uin);
QString MiniBlogText(const ServiceSource& services, INT64 itemId);
bool IsPutOut(const ServiceSource& services, DWORD uin);
bool IsInTempBlackList(const ServiceSource& services, DWORD uin);
// The discussion's receive setting: 0 when it holds none; the id itself when unknown.
DWORD DiscussRecvMsgType(const ServiceSource& services, DWORD discussion);
// The messages waiting in every chain of the main type and key; 0 without the chain service.
DWORD WaitingMessages(IIMMsgChainMgr* chains, const QString& mainType, DWORD key);

}  // namespace homedeck::list
