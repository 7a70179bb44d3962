/*
 * Turns a group system message record into text elements of a message pack. BuildGroupNoticePack
 * prepares the pack and the group link, then a NoticeBuilder picks a handler by notice type. The
 * handler fills template variables and link values from the record and expands one loaded text.
 * The expansion yields numbered segments, and AppendNoticeSegments adds one element for each,
 * linked through LinkOf. The link values live in the caller's NoticeLinks and are read during the
 * expansion, so a handler has to set them before it emits.
 */
#include "agents/group_notice_texts.h"

#include <QDateTime>
#include <QLocale>

#include "agents/agent_context.h"
#include "agents/route_item.h"
#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "port/wformat.h"
#include "shared/base_data.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace sundrix::agents {
namespace {

using BaseData::Wide;

BYTE Byte(IBaseData* record, LPCWSTR key) {
  // Starts at 0 because the result of the read is ignored. 0 matches no exit, set or add type
  // below, so a value left at 0 builds no text.
  BYTE value = 0;
  (void)record->GetByte(key, &value);
  return value;
}

QString Number(DWORD value) { return QString::number(value); }

// Text of other users (a join message, a group name) inserted into a format whose result is
// then expanded as a template: its dollar signs are doubled so that they stay plain text and
// can neither swallow text nor forge a link segment.
QString TemplateSafe(QString text) { return text.replace(u'$', u"$$"_s); }

// The pack's time as the user's locale writes a date and a time; one space when the time has
// no local form.
QString LocalTimeText(IIMMsgPack* pack) {
  const QDateTime time = QDateTime::fromSecsSinceEpoch(MsgUtil::GetMsgTime(pack)).toLocalTime();
  if (!time.isValid()) return u" "_s;
  const QLocale locale = QLocale::system();
  return locale.toString(time.date(), QLocale::ShortFormat) + u' ' + locale.toString(time.time(), QLocale::ShortFormat);
}

// One notice being built: its template variables, then one text of the "platform" section.
class NoticeBuilder {
 public:
  // GID and GNAME are set for every notice, so any text can use them. A group 123 without a name
  // appears as 123 in both.
  NoticeBuilder(const AgentContext& context, NoticeLinks& links, DWORD groupId, const QString& groupName,
                IBaseData* record, IIMMsgPack* pack)
      : m_context(context),
        m_links(links),
        m_groupId(groupId),
        m_groupName(groupName),
        m_record(record),
        m_pack(pack),
        m_self(context.SelfUin()) {
    m_template.values[u"GID"_s] = Number(groupId);
    m_template.values[u"GNAME"_s] = groupName.isEmpty() ? Number(groupId) : groupName;
  }

  // Types 2 and 13 share a handler, as do 14 and 15; the record's own fields tell the cases apart
  // from there on. An unlisted type adds no element.
  void Build(int type) {
    switch (type) {
      case 1:
        return Created();
      case 2:
      case 13:
        return MemberLeft();
      case 7:
        return JoinRefusedByOwner();
      case 8:
        return JoinRequested();
      case 10:
        return OwnerChanged();
      case 11:
        return AdminChanged();
      case 12:
        return MemberAdded();
      case 14:
      case 15:
        return Invited();
      case 16:
        return JoinAccepted();
      case 17:
        return JoinRefused();
      default:
        return;
    }
  }

 private:
  void Set(const QString& name, const QString& value) { m_template.values[name] = value; }
  // m_links is the caller's object, so the value outlasts this builder.
  void Member(DWORD uin) { m_links.member = Number(uin); }
  void Admin(DWORD uin) { m_links.admin = Number(uin); }
  QString Person(LPCWSTR nameKey, LPCWSTR uinKey) const {
    return FormatPersonName(ReadStr(m_record, nameKey), ReadDword(m_record, uinKey), false);
  }

  void Emit(const QString& key) { Expand(DOR::LoadStringW(key)); }
  // The loaded text is a format of text arguments first; its result is expanded. A text that
  // asks for more or other arguments than it is given builds nothing.
  void EmitFormatted(const QString& key, QStringList args) {
    // Escaping must come before formatting: afterwards a dollar sign from an argument could not be
    // told from one that belongs to the loaded text. A reason of "5$" goes in as "5$$".
    for (QString& arg : args) arg = TemplateSafe(arg);
    if (const auto text = port::FormatTexts(DOR::LoadStringW(key), args)) Expand(*text);
  }
  void Expand(const QString& text) {
    std::vector<CTextTemplate::Segment> segments;
    m_template.ExpandSegments(text, segments);
    AppendNoticeSegments(m_pack, m_links, m_record, segments);
  }

  void Created() {
    const DWORD creator = ReadDword(m_record, u"dwCreatorUin");
    if (creator == m_self) return Emit(u"IDS_GROUP_NEWGROUP"_s);
    Set(u"MEMNAME"_s, Person(u"strCreatorNickName", u"dwCreatorUin"));
    Member(creator);
    Emit(u"IDS_GROUP_NEWGROUP_1"_s);
  }

  // Each exit type splits again on whether the user is the person concerned, since that case has a
  // text of its own. An exit type outside 1 to 3 adds nothing, although the notice type itself is
  // known.
  void MemberLeft() {
    const DWORD member = ReadDword(m_record, u"dwMemberUin");
    const DWORD admin = ReadDword(m_record, u"dwAdmin");
    switch (Byte(m_record, u"cMemberExitType")) {
      case 1: {  // the group was dissolved
        // Group "Chess" with number 123 becomes "Chess(123)". It goes in as a format argument, so
        // EmitFormatted also escapes dollar signs in the name.
        const QString group = m_groupName + u'(' + Number(m_groupId) + u')';
        if (ReadDword(m_record, u"dwCreatorUin") == m_self) {
          Member(member);
          return EmitFormatted(u"IDS_GROUP_DESTORY_SELF"_s, {group});
        }
        QString reason = ReadStr(m_record, u"strSysMsg");
        // Tests the stored type, not the text: a reason that is an empty string stays empty, and
        // the placeholder (Chinese for "none") is used only when the value is not a string.
        if (m_record->IsType(u"strSysMsg", BVT_STR) != S_OK) reason = u"无"_s;
        Set(u"MEMNAME"_s, Person(u"strCreatorNickName", u"dwCreatorUin"));
        Member(ReadDword(m_record, u"dwCreatorUin"));
        return EmitFormatted(u"IDS_GROUP_DESTORY"_s, {group, reason});
      }
      case 2:  // the member left
        Member(member);
        if (member == m_self) return Emit(u"IDS_GROUP_MEMEXIT_SELF"_s);
        Set(u"MEMNAME"_s, Person(u"strMemName", u"dwMemberUin"));
        m_links.group = Number(m_groupId);
        return Emit(u"IDS_GROUP_MEMEXIT_EXIT"_s);
      case 3:  // an administrator removed the member
        Admin(admin);
        // When the user is the one removed, MEMNAME and the member link both name the
        // administrator, so a segment of kind 1 leads to the person who did it. Otherwise kind 1
        // is the removed member and kind 3 the administrator.
        if (member == m_self) {
          Set(u"MEMNAME"_s, Person(u"strAdminName", u"dwAdmin"));
          Member(admin);
          return Emit(u"IDS_GROUP_MEMEXIT_ADMIN"_s);
        }
        Set(u"MEMNAME"_s, Person(u"strMemName", u"dwMemberUin"));
        Set(u"ADMNAME"_s, Person(u"strAdminName", u"dwAdmin"));
        Member(member);
        return Emit(u"IDS_GROUP_MEMEXIT_ADMIN2"_s);
      default:
        return;
    }
  }

  void JoinRefusedByOwner() {
    Set(u"MEMNAME"_s, Person(u"strAdminName", u"dwGroupOwnerUin"));
    Member(ReadDword(m_record, u"dwGroupOwnerUin"));
    // The line break is a format argument ahead of the message, so the loaded text decides where
    // it goes.
    EmitFormatted(u"IDS_GROUP_REJECTJOIN_1"_s, {u"\r\n"_s, ReadStr(m_record, u"strSysMsg")});
  }

  void JoinRequested() {
    const DWORD requester = ReadDword(m_record, u"dwRequestUserUin");
    QString name = ReadStr(m_record, u"strRequestNickName");
    if (name.isEmpty()) name = Number(requester);
    Set(u"MEMNAME"_s, FormatPersonName(name, requester, false));
    Set(u"CRLF"_s, u"\r\n"_s);
    Set(u"TIME"_s, LocalTimeText(m_pack));
    Set(u"STRMSG"_s, ReadStr(m_record, u"strSysMsg"));
    Member(requester);
    Emit(u"IDS_GROUP_WANTJOIN_1"_s);
  }

  // Three cases, tested in this order: the user gave the group away, the user received it, or both
  // owners are other people. MEMNAME is the new owner in the first case and the old owner in the
  // other two; only the last case also needs ADMNAME and the administrator link, for the second
  // person.
  void OwnerChanged() {
    const DWORD oldOwner = ReadDword(m_record, u"dwOldCreator");
    const DWORD newOwner = ReadDword(m_record, u"dwNewCreator");
    if (oldOwner == m_self) {
      Set(u"MEMNAME"_s, Person(u"strNewCreatorName", u"dwNewCreator"));
      Member(newOwner);
      return Emit(u"IDS_GROUP_CREATORSHIFT_SELF_1"_s);
    }
    Set(u"MEMNAME"_s, Person(u"strOldCreatorName", u"dwOldCreator"));
    Member(oldOwner);
    if (newOwner == m_self) return Emit(u"IDS_GROUP_CREATORSHIFT_1"_s);
    Set(u"ADMNAME"_s, Person(u"strNewCreatorName", u"dwNewCreator"));
    Admin(newOwner);
    Emit(u"IDS_GROUP_CREATORSHIFT_3"_s);
  }

  void AdminChanged() {
    const BYTE setType = Byte(m_record, u"cSetType");
    // 2 selects the cancel texts and 1 the change texts. Checking before Member means that any
    // other value leaves the links untouched.
    if (setType != 1 && setType != 2) return;
    const DWORD member = ReadDword(m_record, u"dwMemUin");
    Member(member);
    if (member == m_self) return Emit(setType == 2 ? u"IDS_GROUP_ADMINCANCELa"_s : u"IDS_GROUP_ADMINCHANGEa"_s);
    Set(u"MEMNAME"_s, Person(u"strSetMemName", u"dwMemUin"));
    Emit(setType == 2 ? u"IDS_GROUP_ADMINCANCELb"_s : u"IDS_GROUP_ADMINCHANGEb"_s);
  }

  // The add type changes the text only when the user is the one added: 2 names the administrator,
  // while 1 and 3 share the invitation text. For another member, any value from 1 to 3 gives the
  // same text.
  void MemberAdded() {
    const BYTE addType = Byte(m_record, u"cAddType");
    if (addType < 1 || addType > 3) return;
    const DWORD member = ReadDword(m_record, u"dwMemberUin");
    const DWORD admin = ReadDword(m_record, u"dwAdmin");
    if (member != m_self) {
      // The name comes from the context, not from the record; when it is empty, FormatPersonName
      // shows the number instead.
      Set(u"MEMNAME"_s, FormatPersonName(m_context.ContactName(member), member, false));
      Member(member);
      return Emit(u"IDS_GROUP_SYSTEM_ADD_1"_s);
    }
    Member(admin);
    if (addType == 2) {
      Set(u"MEMNAME"_s, Person(u"strAdminName", u"dwAdmin"));
      return Emit(u"IDS_GROUP_NEWMEMBER_1"_s);
    }
    Emit(u"IDS_GROUP_NEWMEMBER_INVITE_2"_s);
  }

  void Invited() {
    // The inviter's number is read from "dwAdminUin", while the leave and add notices use
    // "dwAdmin".
    const DWORD admin = ReadDword(m_record, u"dwAdminUin");
    Set(u"MEMNAME"_s, FormatPersonName(m_context.ContactName(admin), admin, false));
    Member(admin);
    Emit(u"IDS_GROUP_NEWMEMBER_INVITE_1"_s);
  }

  void JoinAccepted() {
    Set(u"MEMNAME"_s, Person(u"strUserName", u"dwUserUin"));
    Member(ReadDword(m_record, u"dwUserUin"));
    Emit(u"IDS_GROUP_ACCEPTJOIN_2"_s);
  }

  void JoinRefused() {
    const DWORD user = ReadDword(m_record, u"dwUserUin");
    // The number stands in for the name as well, so user 42 appears as "42(42)".
    Set(u"MEMNAME"_s, FormatPersonName(Number(user), user, false));
    Member(user);
    EmitFormatted(u"IDS_GROUP_REJECTJOIN_2"_s, {u"\r\n"_s, ReadStr(m_record, u"strSysMsg")});
  }

  // The references and raw pointers are borrowed. That holds because the builder exists only
  // within one BuildGroupNoticePack call, while the caller keeps the record and the pack.
  const AgentContext& m_context;
  NoticeLinks& m_links;
  DWORD m_groupId;
  QString m_groupName;
  IBaseData* m_record;
  IIMMsgPack* m_pack;
  DWORD m_self;
  CTextTemplate m_template;
};

// The link of a segment kind: 1 the member, 2 the group, 3 the administrator; 0 none.
struct Link {
  // Both pointers stay null for a segment without a link. Otherwise value points into the
  // NoticeLinks given to LinkOf, so a Link must not outlive that object.
  const GUID* kind = nullptr;
  const QString* value = nullptr;
};

Link LinkOf(qint32 segmentKind, const NoticeLinks& links) {
  switch (segmentKind) {
    case 1:
      return {&kPersonLink, &links.member};
    case 2:
      return {&kGroupLink, &links.group};
    case 3:
      return {&kPersonLink, &links.admin};
    default:
      return {};
  }
}

}  // namespace

// "Ann" with 42 gives "Ann(42)"; an empty name gives "42(42)", or just "42" when nameOnly is set.
QString FormatPersonName(const QString& name, DWORD uin, bool nameOnly) {
  const QString shown = name.isEmpty() ? Number(uin) : name;
  if (nameOnly) return shown;
  return shown + u'(' + Number(uin) + u')';
}

void AppendNoticeSegments(IIMMsgPack* pack, const NoticeLinks& links, IBaseData* record,
                          const std::vector<CTextTemplate::Segment>& segments) {
  if (!pack) return;
  for (const CTextTemplate::Segment& segment : segments) {
    ComPtr<IIMMsgText> element;
    // A failure ends the loop but keeps the elements added so far, so the pack may hold only the
    // start of the sentence.
    if (FAILED(pack->AddElem(MSG_ELEM_TEXT, element.Put())) || !element) return;
    if (const Link link = LinkOf(segment.number, links); link.kind) {
      // Each linked segment gets its own copy: writing "dwUin" into the record itself would change
      // the caller's notice and let one segment's value replace another's.
      if (const ComPtr<IBaseData> target = CopyOf(record)) {
        // toUInt turns the decimal text back into a number and gives 0 for an empty one.
        target->SetDword(u"dwUin", link.value->toUInt());
        element->SetExtra(link.kind, target.get());
      }
    }
    element->SetText(Wide(segment.text));
  }
}

void BuildGroupNoticePack(const AgentContext& context, NoticeLinks& links, int type, DWORD groupId, IBaseData* record,
                          ComPtr<IIMMsgPack>& pack) {
  if (!record) return;
  const QString groupName = ReadStr(record, u"strGroupName");
  if (!pack) pack = context.CreateMsgPack();
  // Set ahead of the checks for type 6 and group 0, so the caller's group link follows the latest
  // notice even when that notice has no text.
  links.group = Number(groupId);
  if (type == 6) {
    pack.reset();
    return;
  }
  // Unlike type 6, group 0 still leaves the caller with the pack, only with nothing added to it.
  if (!pack || groupId == 0) return;
  NoticeBuilder(context, links, groupId, groupName, record, pack.get()).Build(type);
}

}  // namespace sundrix::agents
