/*
 * Turns ids, status codes and flags into the path of the picture a window shows, and looks up the
 * name of a group level in an XML file. Paths built from the folder constants keep their
 * "platformsys:" prefix, while group heads pass through ConvertToPureFile. Functions that take the
 * services read a stored record first and use a default picture or an empty string if it gives
 * nothing. In the tag and flag functions an empty string means that no picture applies.
 */
#include "kernel/web/display_files.h"

#include "interfaces/custom_head.h"
#include "interfaces/group_heads.h"
#include "interfaces/group_mgr.h"
#include "kernel/groups/group.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "shared/path_util.h"
#include "shared/xml_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSystemFolder = u"platformsys:"_s;
const QString kIconFolder = u"platformsys:Misc\\"_s;
const QString kHeadFolder = u"platformsys:Head\\"_s;

QString Icon(const char16_t* name) { return kIconFolder + QString::fromUtf16(name); }

ComPtr<IBaseData> GroupInfo(const ServiceSource& services, DWORD groupId) {
  const auto groups = FindService<IGroupMgr>(services);
  ComPtr<IGroup> group;
  ComPtr<IBaseData> info;
  if (groups && SUCCEEDED(groups->GetGroup(groupId, group.Put())) && group) (void)group->GetInfo(info.Put());
  return info;
}

// Walks one child list (at most 10000 nodes) for the level id; `found` receives the name path.
bool FindLevel(const XmlUtil::XmlNode& parent, const QString& id, const QString& prefix, int depth, QString& found) {
  // Each recursive call has its own counter, so the limit applies to one child list and not to the
  // whole tree. Skipped nodes count as well.
  int walked = 0;
  for (const XmlUtil::XmlNode& node : parent.children) {
    if (++walked > 10000) break;
    if (node.attributes.isEmpty()) continue;
    QString nodeId;
    QString value;
    bool hasId = false;
    bool hasValue = false;
    for (const auto& [name, text] : node.attributes) {
      if (name == u"id"_s) {
        nodeId = text;
        hasId = true;
      }
      if (name == u"value"_s) {
        value = text;
        hasValue = true;
      }
    }
    // A node lacking either attribute is skipped together with everything below it.
    if (!hasId || !hasValue) continue;
    // The path grows on the way down: a value "B" under the prefix "A" becomes "A-B".
    const QString path = prefix.isEmpty() ? value : prefix + u'-' + value;
    if (nodeId == id) {
      found = path;
      return true;
    }
    // The search is depth first, so the first match in document order wins. The outer call starts
    // at depth 1, which limits the search to three levels.
    if (depth < 3 && FindLevel(node, id, path, depth + 1, found)) return true;
  }
  return false;
}

}  // namespace

namespace MiscUtilKernel {

QString GetGenderHeadFile2(int headIndex) { return kHeadFolder + u"%1.jpg"_s.arg(headIndex); }

QString GetBlueBarFile(WORD index) {
  // The extensions differ from entry to entry, so the names cannot be built from the index.
  static const char16_t* const kBars[] = {u"BlueBar001.png", u"BlueBar002.ico", u"BlueBar003.png", u"BlueBar004.ico",
                                          u"BlueBar005.png"};
  // The index is unsigned, so the upper bound is the only check needed; 5 and above show the first
  // bar.
  return Icon(index < std::size(kBars) ? kBars[index] : kBars[0]);
}

QString GetDefaultBlueBarFile() { return Icon(u"BlueBar001.png"); }
QString GetCloseButtonFile() { return Icon(u"sb_close.bmp"); }
QString GetEmptyText() { return {}; }
QString GetEmptyString() { return {}; }

// Returns the same empty text as GetEmptyText but logs every call, for places where an empty text
// is not expected.
QString GetEmptyTextChecked() {
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", u"肯定不能为空的~");
  return {};
}

}  // namespace MiscUtilKernel

namespace ContactUtil {

QString GetHeadFile2(const ServiceSource& services, DWORD uin, int headIndex) {
  const auto heads = FindService<ICustomHeadMgr>(services);
  ComPtr<IBaseData> record;
  QString file;
  // The head index is used only when no custom file is recorded; whether a recorded file exists on
  // disk is not checked.
  if (heads && SUCCEEDED(heads->GetCustomHeadInfo(uin, record.Put())) && record &&
      BaseData::GetStr(record.get(), u"strCustomHeadFile", file) && !file.isEmpty())
    return file;
  return MiscUtilKernel::GetGenderHeadFile2(headIndex);
}

QString GetGroupHeadFile(const ServiceSource& services, DWORD groupId) {
  const auto heads = FindService<ICustomGroupHeadEx>(services);
  ComPtr<IBaseData> record;
  DWORD headId = 0;
  QString file;
  // A head id of 0 means that the group has no custom head, so a file name left in the record is
  // then ignored and the skin's default is used.
  if (heads && SUCCEEDED(heads->GetHeadInfo(groupId, record.Put())) && record &&
      SUCCEEDED(record->GetDword(u"dwCustomGroupHeadId", &headId)) && headId != 0)
    (void)BaseData::GetStr(record.get(), u"strCustomGroupHeadFile", file);
  if (!file.isEmpty()) return StorageBase::File::ConvertToPureFile(file);
  return StorageBase::File::ConvertToPureFile(PathUtil::GetSkinDir() + u"Main/group.bmp"_s);
}

QString GetDefaultHeadFile(DWORD, int sizeCode) {
  if (sizeCode == 0) return kHeadFolder + u"1_40.bmp"_s;
  if (sizeCode == 1) return kHeadFolder + u"1_16.bmp"_s;
  return {};
}

// Any value other than 2, including 0 and 255 for an unknown gender, shows the boy picture.
QString GetTraditionalHeadFile(BYTE gender) { return Icon(gender == 2 ? u"trad_girl.bmp" : u"trad_boy.bmp"); }
QString GetTraditionalGroupHeadFile() { return Icon(u"trad_group.bmp"); }
QString GetDiscussIconFile() { return PathUtil::GetSkinDir() + u"Main/discuss.bmp"_s; }
QString GetGroupIconFile() { return Icon(u"Group.bmp"); }
QString GetGroupMainIconFile() { return Icon(u"group_main.png"); }
QString GetGroupAdminIconFile() { return Icon(u"gourp_admin.png"); }

// Handles the same three codes as GetStatusTagFile, but these files lie directly under
// "platformsys:" and not in its Misc folder.
QString GetStatusMiniIconFile(WORD status) {
  switch (status) {
    case 2:
      return kSystemFolder + u"busyMini.bmp"_s;
    case 3:
      return kSystemFolder + u"awayMini.bmp"_s;
    case 5:
      return kSystemFolder + u"UnvisibleMini.bmp"_s;
    default:
      return {};
  }
}

QString GetStatusTagFile(WORD status) {
  switch (status) {
    case 2:
      return Icon(u"BusyTag.png");
    case 3:
      return Icon(u"AwayTag.png");
    case 5:
      return Icon(u"InvisibleTag.png");
    default:
      return {};
  }
}

// The order of the tests is the priority: a contact that is both blacklisted and visible gets only
// the blacklist tag.
QString GetRightTagFile(BOOL blacklisted, BOOL prevented, BOOL visible) {
  if (blacklisted) return Icon(u"BlacklistTag.bmp");
  if (prevented) return Icon(u"PreventTag.bmp");
  if (visible) return Icon(u"VisibleTag.bmp");
  return {};
}

// Only one picture can be shown, and mobile takes precedence over email.
QString GetContactPropFile(BOOL mobile, BOOL email) {
  if (mobile) return Icon(u"MobileProp.bmp");
  if (email) return Icon(u"EmailProp.bmp");
  return {};
}

}  // namespace ContactUtil

namespace GroupUtil {

// The vip picture hides the blocked-message one when both flags are set.
QString GetGroupFlagIconFile(BOOL vip, BOOL preventMsg) {
  if (vip) return Icon(u"vip.bmp");
  if (preventMsg) return Icon(u"GroupPreventMsg.bmp");
  return {};
}

QString GetGroupVipIconFile(const ServiceSource& services, DWORD groupId) {
  DWORD flags = 0;
  const ComPtr<IBaseData> info = GroupInfo(services, groupId);
  // Only bit 0x10 counts: a level flag of 0x30 shows the picture, 0x0F does not.
  if (info && SUCCEEDED(info->GetDword(u"dwLevelFlag", &flags)) && (flags & 0x10)) return Icon(u"vip.bmp");
  return {};
}

QString GetGroupPreventMsgIconFile(const ServiceSource& services, DWORD groupId) {
  const ComPtr<IBaseData> info = GroupInfo(services, groupId);
  if (!info) return {};
  BYTE prior = 0;
  BYTE receive = 0;
  // Either setting is enough, and both ranges include their ends. A field that cannot be read
  // counts as not blocking, so a group with "cPriorRevMsgType" 6 and no "cReceiveMsgType" shows
  // nothing.
  const bool byPriority = SUCCEEDED(info->GetByte(u"cPriorRevMsgType", &prior)) && prior >= 7 && prior <= 9;
  const bool byReceive = SUCCEEDED(info->GetByte(u"cReceiveMsgType", &receive)) && receive >= 2 && receive <= 4;
  return byPriority || byReceive ? Icon(u"GroupPreventMsg.bmp") : QString();
}

// The file is read and parsed again on each call. Ids are compared as text, so level 7 matches "7"
// but not "07".
QString GetGroupLevelName(int level) {
  const QString path = u"GlobalDataMisc:group-level.xml"_s;
  XmlUtil::XmlDocument document;
  if (!StorageBase::File::IsFileExist(path) ||
      !XmlUtil::LoadDocument(StorageBase::File::ConvertToPureFile(path), &document))
    return {};
  QString found;
  return FindLevel(document.root, QString::number(level), {}, 1, found) ? found : QString();
}

}  // namespace GroupUtil
