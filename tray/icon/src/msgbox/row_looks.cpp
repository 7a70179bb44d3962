/*
 * Builds the function that gives a new row its caption and picture, chosen by main type. Group and
 * buddy names are looked up through the captured service source, while discussions and system
 * messages use fixed words and skin pictures.
 */
#include "msgbox/row_looks.h"

#include "common/buddy_head.h"
#include "interfaces/contact_info.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/display_files.h"
#include "kernel/web/group_util.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace notibar {

namespace {

QString SystemText(const QString& subType) {
  if (subType == u"3") return u"验证消息"_s;
  if (subType == u"AskMsg") return u"问股消息"_s;
  if (subType == u"AnswerMsg") return u"答股消息"_s;
  if (subType == u"PresentGiftMsg") return u"礼物赠送消息"_s;
  if (subType == u"DepositMsg") return u"充值消息"_s;
  // Subtypes not listed above, "imsysmsg" among them, share this general caption.
  return u"系统消息"_s;
}

QString Named(const QString& name, DWORD number) { return u"%1(%2)"_s.arg(name, QString::number(number)); }

}  // namespace

RowLooks PlatformRowLooks(ServiceSource lookUp) {
  // The function keeps its own service source, because it is called long after this one has
  // returned.
  return [lookUp = std::move(lookUp)](const QString& mainType, const QString& subType,
                                      DWORD number) -> std::optional<RowLook> {
    if (mainType == u"group")
      return RowLook{Named(GroupUtil::GetGroupName(lookUp, number), number),
                     ContactUtil::GetGroupHeadFile(lookUp, number)};
    if (mainType == u"buddy") {
      const auto contacts = FindService<IContactInfoCore>(lookUp);
      // Without the contact service a buddy gets no row.
      if (!contacts) return std::nullopt;
      return RowLook{Named(ContactUtil::GetContactName(lookUp, number), number),
                     BuddyHeadFile(lookUp, number, contacts.get())};
    }
    if (mainType == u"discuss")
      return RowLook{Named(u"讨论组"_s, number), PathUtil::GetSkinDir() + u"Main/discuss.bmp"_s};
    if (mainType == u"system") return RowLook{SystemText(subType), PathUtil::GetSkinDir() + u"Notibar/systemmsg.ico"_s};
    // An unknown main type still gets a row, with empty text and no picture.
    return RowLook{};
  };
}

}  // namespace notibar
