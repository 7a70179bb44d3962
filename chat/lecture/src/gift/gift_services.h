// What the gift dialog asks of the rest of the program: the own account and names, the
// group's members, the gift manager's balance, page addresses and present-gift request, and
// the browser for the link pages. The core form looks each service up when it is needed.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "port/types.h"
#include "shared/service_source.h"

struct ISinkHelper;

namespace talkpane::gift {

// The gift manager's web pages.
enum class GiftPageKind { kGiftBox = 1, kDetails = 2, kRecharge = 3, kCashOut = 4 };

struct GroupMember {
  DWORD uin = 0;
  DWORD identity = 0;  // "dwGroupMemIdentity": non-zero for members with a role
};

class GiftServices {
 public:
  virtual ~GiftServices() = default;

  virtual DWORD SelfUin() = 0;
  virtual QString Name(DWORD uin) = 0;
  // Empty when the group is unknown.
  virtual std::vector<GroupMember> Members(DWORD group) = 0;
  // Nothing without the gift manager.
  virtual std::optional<DWORD> Balance() = 0;
  virtual QString PageAddress(GiftPageKind kind) = 0;
  // Asks the gift manager to fetch the balance and the four page addresses again; the balance's
  // answer (or that of a balance request still out) goes to balanceReply.
  virtual void Refresh(DWORD group, ISinkHelper* balanceReply) = 0;
  // A failure when the request did not go out.
  virtual HRESULT Present(DWORD group, DWORD room, DWORD to, DWORD gift, WORD count, ISinkHelper* reply) = 0;
  // Opens an http or https address in the browser.
  virtual void Open(const QString& address) = 0;
};

std::shared_ptr<GiftServices> CoreGiftServices(const ServiceSource& services);

}  // namespace talkpane::gift
