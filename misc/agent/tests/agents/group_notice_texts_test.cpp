// Group notice texts: for each notice type and case, the text key it loads and the segments,
// texts and links of the pack it builds; and the dollar signs of other users' texts.
#include <gtest/gtest.h>

#include <variant>

#include <QDateTime>
#include <QLocale>

#include "agent_fakes.h"
#include "agents/group_notice_texts.h"
#include "kernel/messages/msg_util.h"

namespace agents_test {
namespace {

using sundrix::agents::BuildGroupNoticePack;
using sundrix::agents::kGroupLink;
using sundrix::agents::kPersonLink;
using sundrix::agents::NoticeLinks;

// The notice texts, in the markup of the text template: "$1<...$>" a link to the member,
// "$2<...$>" to the group, "$3<...$>" to the administrator.
void SetNoticeTexts() {
  // In "$1<$MEMNAME$$>" the variable ends at the first dollar sign of "$$>", and "$>" then closes
  // the link. The %s places are filled from arguments instead of variables. Tests that swap a text
  // call this function again before they end.
  SetPlatformTexts({
      {u"IDS_GROUP_NEWGROUP"_s, u"你创建了群$2<$GNAME$$>"_s},
      {u"IDS_GROUP_NEWGROUP_1"_s, u"$1<$MEMNAME$$>创建了群$2<$GNAME$$>"_s},
      {u"IDS_GROUP_MEMEXIT_SELF"_s, u"你退出了群$2<$GNAME$$>"_s},
      {u"IDS_GROUP_MEMEXIT_EXIT"_s, u"$1<$MEMNAME$$>退出了群$2<$GNAME$$>"_s},
      {u"IDS_GROUP_MEMEXIT_ADMIN"_s, u"你被管理员$1<$MEMNAME$$>请出了群$2<$GNAME$$>"_s},
      {u"IDS_GROUP_MEMEXIT_ADMIN2"_s, u"$1<$MEMNAME$$>被管理员$3<$ADMNAME$$>请出了群$2<$GNAME$$>"_s},
      {u"IDS_GROUP_DESTORY_SELF"_s, u"你解散了群%s"_s},
      {u"IDS_GROUP_DESTORY"_s, u"$1<$MEMNAME$$>解散了群%s，原因：%s"_s},
      {u"IDS_GROUP_REJECTJOIN_1"_s, u"$1<$MEMNAME$$>拒绝你加入群$2<$GNAME$$>。%s理由：%s"_s},
      {u"IDS_GROUP_WANTJOIN_1"_s, u"$1<$MEMNAME$$>请求加入群$2<$GNAME$$>$CRLF$$TIME$$CRLF$附言：$STRMSG$"_s},
      {u"IDS_GROUP_CREATORSHIFT_SELF_1"_s, u"你把群$2<$GNAME$$>转让给了$1<$MEMNAME$$>"_s},
      {u"IDS_GROUP_CREATORSHIFT_1"_s, u"$1<$MEMNAME$$>把群$2<$GNAME$$>转让给了你"_s},
      {u"IDS_GROUP_CREATORSHIFT_3"_s, u"$1<$MEMNAME$$>把群$2<$GNAME$$>转让给了$3<$ADMNAME$$>"_s},
      {u"IDS_GROUP_ADMINCANCELa"_s, u"你不再是群$2<$GNAME$$>的管理员"_s},
      {u"IDS_GROUP_ADMINCHANGEa"_s, u"你成为了群$2<$GNAME$$>的管理员"_s},
      {u"IDS_GROUP_ADMINCANCELb"_s, u"$1<$MEMNAME$$>不再是群$2<$GNAME$$>的管理员"_s},
      {u"IDS_GROUP_ADMINCHANGEb"_s, u"$1<$MEMNAME$$>成为了群$2<$GNAME$$>的管理员"_s},
      {u"IDS_GROUP_NEWMEMBER_INVITE_2"_s, u"你已加入群$2<$GNAME$$>"_s},
      {u"IDS_GROUP_NEWMEMBER_1"_s, u"管理员$1<$MEMNAME$$>同意你加入群$2<$GNAME$$>"_s},
      {u"IDS_GROUP_SYSTEM_ADD_1"_s, u"$1<$MEMNAME$$>加入了群$2<$GNAME$$>"_s},
      {u"IDS_GROUP_NEWMEMBER_INVITE_1"_s, u"$1<$MEMNAME$$>邀请你加入群$2<$GNAME$$>"_s},
      {u"IDS_GROUP_ACCEPTJOIN_2"_s, u"$1<$MEMNAME$$>同意你加入群$2<$GNAME$$>"_s},
      {u"IDS_GROUP_REJECTJOIN_2"_s, u"$1<$MEMNAME$$>拒绝你加入群$2<$GNAME$$>。%s理由：%s"_s},
  });
}

// One field to set on a notice record; the type held in the variant decides which setter Record()
// uses.
struct Field {
  const char16_t* key;
  std::variant<DWORD, BYTE, QString> value;
};
// D, B and S fix the stored type. A bare literal such as 2 is an int and names neither DWORD nor
// BYTE, and the two are set on the record by different calls.
Field D(const char16_t* key, DWORD value) { return {key, value}; }
Field B(const char16_t* key, BYTE value) { return {key, value}; }
Field S(const char16_t* key, const QString& value) { return {key, value}; }

// Each record starts with the group name 股友会, so the cases list just what sets them apart. A test
// that needs another name sets strGroupName again on the result.
ComPtr<IBaseData> Record(const std::vector<Field>& fields) {
  auto record = NewData();
  record->SetStr(u"strGroupName", u"股友会");
  for (const Field& f : fields) {
    // The variant holds one type at a time, so exactly one of the three tests succeeds for each
    // field.
    if (const auto* d = std::get_if<DWORD>(&f.value)) record->SetDword(f.key, *d);
    if (const auto* b = std::get_if<BYTE>(&f.value)) record->SetByte(f.key, *b);
    if (const auto* s = std::get_if<QString>(&f.value)) record->SetStr(f.key, BaseData::Wide(*s));
  }
  return record;
}

// The link kind and number keep their defaults, so the comparison also fails if plain text comes
// back with a link.
Element Plain(const QString& text) { return {text}; }
Element Person(const QString& text, DWORD uin) { return {text, kPersonLink, uin}; }
// What "$2<$GNAME$$>" turns into in most sentences: the bare name, without the number in brackets
// that persons get.
const Element kGroupName{u"股友会"_s, kGroupLink, kGroup};

// Builds packs without an agent or a sink: the texts, the user's number and one contact are set up
// here, and each test passes its record straight to the builder.
class NoticeTextTest : public AgentTest {
 protected:
  void SetUp() override {
    AgentTest::SetUp();
    SetNoticeTexts();
    context->self = kSelf;
    // 20002 is the one contact with a name. 30003 has none, so a text showing a name for 30003
    // must have taken it from the notice.
    context->contactNames = {{20002, u"老张"_s}};
  }
  // The pack built for the notice; `pack` may come in made.
  ComPtr<IIMMsgPack> build(int type, IBaseData* record, ComPtr<IIMMsgPack> pack = nullptr, DWORD group = kGroup) {
    // The builder works on the caller's pointer: it fills a pack that comes in, makes one if there
    // is none, and may leave the pointer null, as type 6 does.
    BuildGroupNoticePack(*context, links, type, group, record, pack);
    return pack;
  }
  // Kept between the calls of one test, so a link set by one notice is still there for the next. A
  // new fixture for each test starts afresh.
  NoticeLinks links;
};

TEST_F(NoticeTextTest, EachTypeBuildsItsSentenceWithLinks) {
  struct Case {
    const char* what;
    int type;
    // Fields left out are part of the case: without a name the number stands in, and without a
    // reason the dissolved text says 无.
    std::vector<Field> fields;
    // Neighbouring plain pieces form one element. In the dissolved texts the group is filled in
    // through %s, so it appears as 股友会(3000000000) inside the sentence and not as a link.
    std::vector<Element> expected;
  };
  const QString adminName = u"管理员甲(30003)"_s;
  // Where a name comes from depends on the type. Member 20002 leaving without a name in the notice
  // shows as 20002(20002) although the contact is known, while types 12, 14 and 15 look up the
  // contact and give 老张(20002). Type 17 puts the number in both places. In the refusals the first
  // %s becomes the line break before 理由.
  const Case cases[] = {
      {"created by self", 1, {D(u"dwCreatorUin", kSelf)}, {Plain(u"你创建了群"_s), kGroupName}},
      {"created by another",
       1,
       {D(u"dwCreatorUin", 20002), S(u"strCreatorNickName", u"老张"_s)},
       {Person(u"老张(20002)"_s, 20002), Plain(u"创建了群"_s), kGroupName}},
      {"self left", 2, {B(u"cMemberExitType", 2), D(u"dwMemberUin", kSelf)}, {Plain(u"你退出了群"_s), kGroupName}},
      {"nameless member left",
       13,
       {B(u"cMemberExitType", 2), D(u"dwMemberUin", 20002)},
       {Person(u"20002(20002)"_s, 20002), Plain(u"退出了群"_s), kGroupName}},
      {"self removed",
       2,
       {B(u"cMemberExitType", 3), D(u"dwMemberUin", kSelf), D(u"dwAdmin", 30003), S(u"strAdminName", u"管理员甲"_s)},
       {Plain(u"你被管理员"_s), Person(adminName, 30003), Plain(u"请出了群"_s), kGroupName}},
      {"member removed",
       2,
       {B(u"cMemberExitType", 3), D(u"dwMemberUin", 20002), S(u"strMemName", u"老张"_s), D(u"dwAdmin", 30003),
        S(u"strAdminName", u"管理员甲"_s)},
       {Person(u"老张(20002)"_s, 20002), Plain(u"被管理员"_s), Person(adminName, 30003), Plain(u"请出了群"_s),
        kGroupName}},
      {"dissolved by self",
       2,
       {B(u"cMemberExitType", 1), D(u"dwCreatorUin", kSelf), D(u"dwMemberUin", kSelf)},
       {Plain(u"你解散了群股友会(3000000000)"_s)}},
      {"dissolved without a reason",
       2,
       {B(u"cMemberExitType", 1), D(u"dwCreatorUin", 20002), S(u"strCreatorNickName", u"老张"_s)},
       {Person(u"老张(20002)"_s, 20002), Plain(u"解散了群股友会(3000000000)，原因：无"_s)}},
      {"dissolved with a reason",
       2,
       {B(u"cMemberExitType", 1), D(u"dwCreatorUin", 20002), S(u"strCreatorNickName", u"老张"_s),
        S(u"strSysMsg", u"不玩了"_s)},
       {Person(u"老张(20002)"_s, 20002), Plain(u"解散了群股友会(3000000000)，原因：不玩了"_s)}},
      {"unknown exit type", 2, {B(u"cMemberExitType", 4), D(u"dwMemberUin", 20002)}, {}},
      {"owner refused",
       7,
       {D(u"dwGroupOwnerUin", 20002), S(u"strAdminName", u"老张"_s), S(u"strSysMsg", u"人满了"_s)},
       {Person(u"老张(20002)"_s, 20002), Plain(u"拒绝你加入群"_s), kGroupName, Plain(u"。\r\n理由：人满了"_s)}},
      {"ownership given away",
       10,
       {D(u"dwOldCreator", kSelf), D(u"dwNewCreator", 20002), S(u"strNewCreatorName", u"老张"_s)},
       {Plain(u"你把群"_s), kGroupName, Plain(u"转让给了"_s), Person(u"老张(20002)"_s, 20002)}},
      {"ownership received",
       10,
       {D(u"dwOldCreator", 20002), S(u"strOldCreatorName", u"老张"_s), D(u"dwNewCreator", kSelf)},
       {Person(u"老张(20002)"_s, 20002), Plain(u"把群"_s), kGroupName, Plain(u"转让给了你"_s)}},
      {"ownership between others",
       10,
       {D(u"dwOldCreator", 20002), S(u"strOldCreatorName", u"老张"_s), D(u"dwNewCreator", 30003),
        S(u"strNewCreatorName", u"小李"_s)},
       {Person(u"老张(20002)"_s, 20002), Plain(u"把群"_s), kGroupName, Plain(u"转让给了"_s),
        Person(u"小李(30003)"_s, 30003)}},
      {"self no longer admin",
       11,
       {D(u"dwMemUin", kSelf), B(u"cSetType", 2)},
       {Plain(u"你不再是群"_s), kGroupName, Plain(u"的管理员"_s)}},
      {"self made admin",
       11,
       {D(u"dwMemUin", kSelf), B(u"cSetType", 1)},
       {Plain(u"你成为了群"_s), kGroupName, Plain(u"的管理员"_s)}},
      {"another no longer admin",
       11,
       {D(u"dwMemUin", 20002), B(u"cSetType", 2), S(u"strSetMemName", u"老张"_s)},
       {Person(u"老张(20002)"_s, 20002), Plain(u"不再是群"_s), kGroupName, Plain(u"的管理员"_s)}},
      {"another made admin",
       11,
       {D(u"dwMemUin", 20002), B(u"cSetType", 1), S(u"strSetMemName", u"老张"_s)},
       {Person(u"老张(20002)"_s, 20002), Plain(u"成为了群"_s), kGroupName, Plain(u"的管理员"_s)}},
      {"unknown set type", 11, {D(u"dwMemUin", 20002), B(u"cSetType", 3)}, {}},
      {"self invited in",
       12,
       {B(u"cAddType", 3), D(u"dwMemberUin", kSelf), D(u"dwAdmin", 30003)},
       {Plain(u"你已加入群"_s), kGroupName}},
      {"self admitted",
       12,
       {B(u"cAddType", 2), D(u"dwMemberUin", kSelf), D(u"dwAdmin", 30003), S(u"strAdminName", u"管理员甲"_s)},
       {Plain(u"管理员"_s), Person(adminName, 30003), Plain(u"同意你加入群"_s), kGroupName}},
      {"another added (contact name)",
       12,
       {B(u"cAddType", 1), D(u"dwMemberUin", 20002)},
       {Person(u"老张(20002)"_s, 20002), Plain(u"加入了群"_s), kGroupName}},
      {"unknown add type", 12, {B(u"cAddType", 4), D(u"dwMemberUin", kSelf)}, {}},
      {"invited by a nameless admin",
       14,
       {D(u"dwAdminUin", 30003)},
       {Person(u"30003(30003)"_s, 30003), Plain(u"邀请你加入群"_s), kGroupName}},
      {"invited (15)",
       15,
       {D(u"dwAdminUin", 20002)},
       {Person(u"老张(20002)"_s, 20002), Plain(u"邀请你加入群"_s), kGroupName}},
      {"join accepted",
       16,
       {D(u"dwUserUin", 20002), S(u"strUserName", u"老张"_s)},
       {Person(u"老张(20002)"_s, 20002), Plain(u"同意你加入群"_s), kGroupName}},
      {"join refused: the Uin twice",
       17,
       {D(u"dwUserUin", 20002), S(u"strSysMsg", u"不合适"_s)},
       {Person(u"20002(20002)"_s, 20002), Plain(u"拒绝你加入群"_s), kGroupName, Plain(u"。\r\n理由：不合适"_s)}},
      {"type without a text", 3, {D(u"dwUserUin", 20002)}, {}},
  };
  // The cases run in order on the same links, so each one that has a link in its sentence must set
  // it itself; a leftover number from an earlier case would show as a wrong link.
  for (const Case& c : cases) {
    const auto record = Record(c.fields);
    const auto pack = build(c.type, record.get());
    // Unknown exit, set and add types and a type without a text still give a pack; it is just
    // empty.
    ASSERT_TRUE(pack) << c.what;
    EXPECT_EQ(ElementsOf(pack.get()), c.expected) << c.what;
  }
}

TEST_F(NoticeTextTest, JoinRequestCarriesThePacksLocalTimeAndTheMessage) {
  auto pack = NewPack();
  // The time is set on the pack and not in the record, which is where the builder has to take
  // $TIME$ from.
  MsgUtil::SetMsgTime(pack.get(), 1700000000);
  const auto record = Record({D(u"dwRequestUserUin", 20002), S(u"strSysMsg", u"想学习"_s)});
  // The same pointer must come back: a pack that is passed in is filled and not replaced, so the
  // time it carries is kept.
  ASSERT_EQ(build(8, record.get(), pack).get(), pack.get());
  // The expected text is worked out with the local zone and system locale of the machine running
  // the test, so no fixed date text is compared.
  const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000).toLocalTime();
  const QString timeText = QLocale::system().toString(time.date(), QLocale::ShortFormat) + u' ' +
                           QLocale::system().toString(time.time(), QLocale::ShortFormat);
  // The line breaks, the time and the message all follow the group link and hold no link
  // themselves, so they end up in one plain element. The contact's name is not used for this type.
  EXPECT_EQ(ElementsOf(pack.get()),
            (std::vector<Element>{Person(u"20002(20002)"_s, 20002), Plain(u"请求加入群"_s), kGroupName,
                                  Plain(u"\r\n"_s + timeText + u"\r\n附言：想学习"_s)}));
}

TEST_F(NoticeTextTest, NoPackForTypeSixAndNothingForGroupZeroOrNoRecord) {
  // Type 6 leaves the pointer null, unlike other types that build no text and return an empty
  // pack.
  EXPECT_FALSE(build(6, Record({}).get()));
  // Group 0 stops the text although the record is complete; the pack is made all the same.
  const auto pack = build(1, Record({D(u"dwCreatorUin", kSelf)}).get(), nullptr, 0);
  ASSERT_TRUE(pack);
  EXPECT_TRUE(ElementsOf(pack.get()).empty());
  // With no record the pack is not even made, so a caller must expect null here as well as for
  // type 6.
  EXPECT_FALSE(build(1, nullptr));
}

TEST_F(NoticeTextTest, OtherUsersDollarSignsStayPlainText) {
  // A refusal text that tries to open a link segment and read a variable.
  const auto refusal = Record({D(u"dwUserUin", 20002), S(u"strSysMsg", u"$1<假链接$>$GID$ $"_s)});
  // The message stays character for character inside the last plain element. Were it read as
  // markup, 假链接 would become a link to 20002 and $GID$ the group's number.
  EXPECT_EQ(ElementsOf(build(17, refusal.get()).get()),
            (std::vector<Element>{Person(u"20002(20002)"_s, 20002), Plain(u"拒绝你加入群"_s), kGroupName,
                                  Plain(u"。\r\n理由：$1<假链接$>$GID$ $"_s)}));
  // A group name with dollar signs, in the dissolved-group format and as a variable.
  const auto dissolved = Record({B(u"cMemberExitType", 1), D(u"dwCreatorUin", kSelf)});
  // Replaces the 股友会 that Record() put in. Read as markup, "$$" would shrink to one dollar sign
  // and "$2<" would open a group link.
  dissolved->SetStr(u"strGroupName", u"$$钱$2<");
  EXPECT_EQ(ElementsOf(build(2, dissolved.get()).get()),
            std::vector<Element>{Plain(u"你解散了群$$钱$2<(3000000000)"_s)});
  const auto created = Record({D(u"dwCreatorUin", kSelf)});
  created->SetStr(u"strGroupName", u"$3<钱$");
  // As a variable the name lands inside the group link. Its own "$3<" opens nothing and its last
  // dollar sign does not close the link early.
  EXPECT_EQ(ElementsOf(build(1, created.get()).get()),
            (std::vector<Element>{Plain(u"你创建了群"_s), {u"$3<钱$"_s, kGroupLink, kGroup}}));
}

// A text whose places do not fit the arguments gives an empty pack, not a sentence with a gap or
// stray characters in it.
TEST_F(NoticeTextTest, FormattedTextsAskingForMoreThanTheirArgumentsBuildNothing) {
  const auto dissolved = Record({B(u"cMemberExitType", 1), D(u"dwCreatorUin", kSelf)});
  const auto refused = Record({D(u"dwUserUin", 20002), S(u"strSysMsg", u"不合适"_s)});
  // The first text has two places for one argument and the second three for two. The third has %d,
  // while the refusal's arguments, line break and reason, are strings.
  const struct {
    const char16_t* key;
    QString text;
    int type;
    // A plain pointer: the records are held by dissolved and refused above, which outlive the
    // loop.
    IBaseData* record;
  } cases[] = {
      {u"IDS_GROUP_DESTORY_SELF", u"你解散了群%s%s"_s, 2, dissolved.get()},
      {u"IDS_GROUP_REJECTJOIN_2", u"拒绝：%s%s%s"_s, 17, refused.get()},
      {u"IDS_GROUP_REJECTJOIN_2", u"拒绝：%d"_s, 17, refused.get()},
  };
  for (const auto& c : cases) {
    SetPlatformTexts({{QString::fromUtf16(c.key), c.text}});
    const auto pack = build(c.type, c.record);
    // The pack itself must exist, so an empty result cannot be mistaken for the null of type 6.
    ASSERT_TRUE(pack);
    EXPECT_TRUE(ElementsOf(pack.get()).empty()) << c.text.toStdString();
  }
  SetNoticeTexts();
}

TEST_F(NoticeTextTest, TemplateMarkupAndLinksLeftFromThePreviousNotice) {
  // "$$" gives one dollar sign, $GID$ the group's number and "$1<谁$>" a member link with fixed
  // words, so the result is "$GID=3000000000 " followed by 谁 as a link.
  SetPlatformTexts({{u"IDS_GROUP_NEWGROUP"_s, u"$$GID=$GID$ $1<谁$>"_s}});
  (void)build(16, Record({D(u"dwUserUin", 20002)}).get());
  // This case sets no member link: the previous notice's stands.
  EXPECT_EQ(ElementsOf(build(1, Record({D(u"dwCreatorUin", kSelf)}).get()).get()),
            (std::vector<Element>{Plain(u"$GID=3000000000 "_s), Person(u"谁"_s, 20002)}));
  // A missing text builds nothing.
  SetPlatformTexts({{u"IDS_GROUP_NEWGROUP"_s, QString()}});
  // The empty pack comes from the text alone: the same record gave two elements just above.
  EXPECT_TRUE(ElementsOf(build(1, Record({D(u"dwCreatorUin", kSelf)}).get()).get()).empty());
  SetNoticeTexts();
}

}  // namespace
}  // namespace agents_test
