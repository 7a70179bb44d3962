// What the member list asks of the rest of the program: contacts, the group or discussion it
// serves, the group shield lists, sessions and the add-contact flow. The core form looks each
// service up through the look-up it is given when it is needed and skips the step when the service is missing.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "port/com.h"
#include "port/types.h"
#include "shared/service_source.h"

struct IBaseData;
struct IContactIMStatusEvt;
struct IKeyedCallbackSink;
class CWnd;

namespace talkpane::members {

struct MemberRoles {
  bool admin = false;
  bool owner = false;
};

class MemberServices {
 public:
  virtual ~MemberServices() = default;

  virtual DWORD SelfUin() = 0;
  // 0 offline, 1 online, 2 busy, 3 away, 5 invisible, 255 unknown.
  virtual WORD Status(DWORD uin) = 0;
  // The display name; the Uin in decimal when nothing better is known.
  virtual QString Name(DWORD uin) = 0;
  // The plain path of the head picture.
  virtual QString HeadFile(DWORD uin) = 0;
  virtual bool IsBuddy(DWORD uin) = 0;

  virtual bool GroupExists(DWORD group) = 0;
  // No roles when the group or the member is unknown.
  virtual MemberRoles Roles(DWORD group, DWORD uin) = 0;
  virtual bool DiscussionExists(DWORD discussion) = 0;
  // Asks for the members' missing information in the background, then lists the members;
  // nothing when the discussion is unknown.
  virtual std::optional<std::vector<DWORD>> DiscussionMembers(DWORD discussion) = 0;

  // The group shield lists of the main-window settings; nothing without the settings.
  virtual std::optional<bool> IsShielded(DWORD group, DWORD uin) = 0;
  virtual std::optional<std::vector<DWORD>> ShieldList(DWORD group) = 0;
  virtual bool SetShieldList(DWORD group, const std::vector<DWORD>& uins) = 0;
  virtual std::optional<int> ShieldCount(DWORD group) = 0;

  virtual void OpenSession(DWORD key, LONG type, IBaseData* context) = 0;
  virtual void ShowContactInfo(DWORD uin) = 0;
  // True when the yes-no box was answered yes.
  virtual bool Confirm(const QString& caption, const QString& text, CWnd* parent) = 0;
  // The user search of the add-contact command; a failure when it was not sent.
  virtual HRESULT SearchUser(const QString& key, IKeyedCallbackSink* reply) = 0;
  virtual void AddContact(IBaseData* contact) = 0;

  virtual void WatchStatus(IContactIMStatusEvt* sink) = 0;
  virtual void UnwatchStatus(IContactIMStatusEvt* sink) = 0;
};

std::shared_ptr<MemberServices> CoreMemberServices(const ServiceSource& services);

}  // namespace talkpane::members
