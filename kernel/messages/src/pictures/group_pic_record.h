// What the picture queues share: the fixed picture record filled from a picture descriptor
// (with the server chosen for this user's network), and the binding of a queue to its group
// or discussion (its transfers, its session and its event sinks).
#pragma once

#include <QByteArray>
#include <QString>

#include "interfaces/group_pictures.h"
#include "port/guid.h"
#include "shared/service_source.h"

struct ISession;

namespace grouppic {

struct GroupPicRecord {
  bool useful = false;
  BYTE type = 0;  // 65 custom face, 67 JPEG, 68 GIF, 0 other
  DWORD fileId = 0;
  DWORD serverIp = 0;
  DWORD serverPort = 0;
  DWORD cookie = 0;  // while in transfer
  QByteArray key;    // 16 bytes
  QString fileName;
  QString shortCut;
  QString code;
  GUID guid;
};

// Fills the record from the descriptor and picks its server: the first listed server of
// network type 0 or the user's own, else the descriptor's own address. False for null.
bool GetGroupPicServer(const ServiceSource& services, IBaseData* descriptor, GroupPicRecord& record);

// A local picture path built by this program: a picture folder alias followed by a plain
// file name (no folders, no parent references).
bool IsPicturePath(const QString& path);

class PicOwner {
 public:
  void Set(DWORD number, BYTE kind);
  // The transfer's group type and number.
  BYTE GroupType() const {
    return m_kind == GroupPicOwner::kGroup && m_group != 0 ? GroupPicOwner::kGroup : GroupPicOwner::kDiscussion;
  }
  DWORD Number() const { return GroupType() == GroupPicOwner::kGroup ? m_group : m_discussion; }
  // The session of the group or discussion; null for any other binding.
  ComPtr<ISession> Session(const ServiceSource& services) const;
  // Raises a picture event to the group's or the discussion's sinks.
  void RaiseEvent(LONG event, IBaseData* data) const;

 private:
  DWORD m_group = 0;
  DWORD m_discussion = 0;
  BYTE m_kind = 0;
};

}  // namespace grouppic
