/*
 * Answers behaviour queries about routed items and carries out the effects while answering.
 * CSoundFilter reacts to the sound query alone and plays the file configured for the item's kind.
 * CMsgChainFilter turns four teaching subtypes into notices on the tip query; on the dispose and
 * tray queries it puts other items into a chain or announces them in the tray. Question and answer
 * notices go to the homedeck manager, gift and deposit notices through PopUp to the tip manager.
 * Both queries return S_OK on every path and report through *answer, and a service that is not
 * found just drops its own effect.
 */
#include "notices/msg_filters.h"

#include "interfaces/chat_session.h"
#include "interfaces/gift_mgr.h"
#include "interfaces/group_finger.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/msg_chain.h"
#include "interfaces/msg_pack.h"
#include "interfaces/notices.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/tray.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/msg_util.h"
#include "kernel/web/contact_queries.h"
#include "port/bstr.h"
#include "port/wformat.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace sundrix::notices {

namespace {

using BaseData::Wide;

constexpr char16_t kPlaySound[] = u"bMsgBehavior_PlaySound";
constexpr char16_t kShowTip[] = u"bMsgBehavior_ShowTip";
constexpr char16_t kDispose[] = u"bMsgBehavior_Dispose";
constexpr char16_t kAddTray[] = u"bMsgBehavior_AddTray";
constexpr char16_t kWithdrawn[] = u"DELETE_teachmsg";

// Null becomes an empty string, so callers can compare the raw arguments without testing them
// first.
QString Text(LPCWSTR text) { return text ? QString::fromUtf16(text) : QString(); }

QString OwnName(const ServiceSource& services) {
  return ContactUtil::GetContactName(services, ContactUtil::GetSelfUin(services));
}

// The gift's catalogue name, else its spare record's; empty when neither is known.
QString GiftName(IGiftMgr* gifts, DWORD giftId) {
  if (!gifts) return {};
  ComPtr<IBaseData> record;
  if (FAILED(gifts->GetGiftInfo(giftId, record.Put())) || !record) {
    // Whatever the failed call left in the record is released before it serves as the out-pointer
    // again.
    record.reset();
    if (FAILED(gifts->GetSpareGiftInfo(giftId, record.Put())) || !record) return {};
  }
  return ReadStr(record.get(), u"name");
}

// Message ids of the notices the filter opens: gifts count from 1, deposits from 65536, for
// the whole process.
DWORD NextGiftId() {
  static DWORD counter = 0;
  return ++counter;
}

DWORD NextDepositId() {
  // The first increment gives 0xFFFF + 1 = 65536. Gifts and deposits share show type 2, so
  // separate number ranges keep a new deposit from matching an open gift notice in the tip
  // manager's table.
  static DWORD counter = 0xFFFF;
  return ++counter;
}

}  // namespace

QString CutNoticeText(const QString& text) {
  // Counted in UTF-16 units: 15 units pass unchanged, while 16 become the first 15 plus the dots,
  // or the first 14 when the fifteenth opens a surrogate pair.
  constexpr qsizetype kKept = 15;
  if (text.size() <= kKept) return text;
  // A pair of surrogates stays whole.
  const qsizetype cut = text.at(kKept - 1).isHighSurrogate() ? kKept - 1 : kKept;
  return text.left(cut) + u"..."_s;
}

HRESULT CSoundFilter::QueryMsgBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR key, LPCWSTR behavior, BOOL* answer,
                                       IBaseData* item) {
  if (Text(behavior) != QStringView(kPlaySound)) return S_OK;
  // Set before the item is examined, so an old message, a muted sound or missing settings still
  // answer TRUE, only without a sound.
  if (answer) *answer = TRUE;
  ComPtr<IIMMsgPack> pack;
  if (!item || FAILED(item->GetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack.PutVoid())) || !pack ||
      MsgUtil::IsOldMsg(pack.get()))
    return S_OK;
  const auto settings = FindService<IHomedeckSetting>(Services());
  const ComPtr<IBaseData> config = NewData();
  if (!settings || !config) return S_OK;
  (void)settings->GetSoundConfig(Text(key).toUInt(), config.get());
  // Stays FALSE when the setting cannot be read, so only an explicit bCloseAll silences the item.
  BOOL closeAll = FALSE;
  if (SUCCEEDED(config->GetBool(u"bCloseAll", &closeAll)) && closeAll) return S_OK;

  const QString main = Text(mainType);
  // Buddy items sound only with the subtype ccmsg, while group and discussion items use the same
  // file for every subtype. Other main types leave the key null and end silently.
  LPCWSTR fileKey = nullptr;
  if ((main == u"buddy"_s && Text(subType) == u"ccmsg"_s) || main == u"group"_s || main == u"discuss"_s)
    fileKey = u"bsBuddyMsgFile";
  else if (main == u"system"_s)
    fileKey = u"bsSysMsgFile";
  if (!fileKey) return S_OK;
  QString file;
  if (!BaseData::GetStr(config.get(), fileKey, file)) return S_OK;
  (void)settings->PlaySoundFile(BStr(file).get(), FALSE, FALSE, FALSE);
  return S_OK;
}

HRESULT CMsgChainFilter::QueryMsgBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR key, LPCWSTR behavior,
                                          BOOL* answer, IBaseData* item) {
  const QString sub = Text(subType);
  const QString name = Text(behavior);
  // Stays null when there is no item or it carries no iMsgData, which is why the notice methods
  // test it before reading a byte or word from it directly.
  ComPtr<IBaseData> facts;
  if (item) (void)item->GetData(u"iMsgData", facts.Put());

  if (name == QStringView(kShowTip)) {
    if (sub == u"AskMsg"_s)
      ShowAskNotice(facts.get());
    else if (sub == u"AnswerMsg"_s)
      ShowAnswerNotice(facts.get());
    else if (sub == u"PresentGiftMsg"_s)
      ShowGiftNotice(facts.get());
    else if (sub == u"DepositMsg"_s)
      ShowDepositNotice(facts.get());
    // The tip query is answered TRUE for every subtype, including those for which no notice is
    // shown here.
    if (answer) *answer = TRUE;
    return S_OK;
  }

  // These four have their own notices on the tip query, so they enter neither chain nor tray, and
  // *answer is left as the caller set it.
  if (sub == u"AskMsg"_s || sub == u"AnswerMsg"_s || sub == u"PresentGiftMsg"_s || sub == u"DepositMsg"_s) return S_OK;
  // A teachmsg item whose DELETE_teachmsg field holds that same text is neither queued nor
  // announced.
  if (sub == u"teachmsg"_s && ReadStr(item, kWithdrawn) == QStringView(kWithdrawn)) return S_OK;
  if (name != QStringView(kDispose) && name != QStringView(kAddTray)) return S_OK;
  if (answer) *answer = TRUE;
  QueueAndAnnounce(Text(mainType), sub, Text(key), name, item);
  return S_OK;
}

void CMsgChainFilter::QueueAndAnnounce(const QString& mainType, const QString& subType, const QString& key,
                                       const QString& behavior, IBaseData* item) const {
  // The chain is filled before the tray is told, so a system item being disposed is already queued
  // when its announcement goes out.
  if (behavior == QStringView(kDispose)) {
    if (const auto chains = FindService<IIMMsgChainMgr>(Services())) {
      ComPtr<IMsgChain> chain;
      if (SUCCEEDED(chains->GetChain(BStr(mainType).get(), BStr(subType).get(), BStr(key).get(), chain.Put())) &&
          chain) {
        DWORD number = 0;
        (void)chain->AddMsg(item, &number);
      }
    }
  }
  // System items are announced on the dispose query as well; all others wait for the tray query.
  if (behavior == QStringView(kAddTray) || mainType == u"system"_s) {
    if (const auto tray = FindService<ITrayMgr>(Services()))
      (void)tray->AddPendingMsg(BStr(mainType).get(), BStr(subType).get(), BStr(key).get());
  }
}

void CMsgChainFilter::ShowAskNotice(IBaseData* facts) const {
  const QString question = CutNoticeText(ReadStr(facts, u"strQuestionDesc"));
  const QString asker = ContactUtil::GetContactName(Services(), ReadDword(facts, u"dwAskerUin"));
  const QString text = port::FormatWideV(u"%s，您好\r\n%s提了个问题：\"%s\"，快点查看吧！", Wide(OwnName(Services())),
                                         Wide(asker), Wide(question));
  if (const auto homedeck = FindService<IHomedeckMgr>(Services()))
    (void)homedeck->PopupNotice(u"问股中心"_s, text, u"查看"_s, 1);
}

void CMsgChainFilter::ShowAnswerNotice(IBaseData* facts) const {
  const QString question = CutNoticeText(ReadStr(facts, u"strQuestionDesc"));
  const QString reply = CutNoticeText(ReadStr(facts, u"strProcessDesc"));
  const QString answerer = ContactUtil::GetContactName(Services(), ReadDword(facts, u"dwProcessUin"));
  BYTE flag = 0;
  if (facts) (void)facts->GetByte(u"btProcessFlg", &flag);
  QString text;
  QString button = u"确定"_s;
  // Flag 1 only reports that the question was noticed and keeps the plain confirm button. Flag 2
  // quotes the shortened reply and switches the button to the one for viewing.
  if (flag == 1) {
    text = port::FormatWideV(u"%s，您好\r\n%s已经关注了您的提问：\"%s\"\r\n", Wide(OwnName(Services())), Wide(answerer),
                             Wide(question));
  } else if (flag == 2) {
    text = port::FormatWideV(u"%s，您好\r\n%s回答了您的提问：\"%s\"，\r\n回答内容：\"%s\"，快点查看吧！",
                             Wide(OwnName(Services())), Wide(answerer), Wide(question), Wide(reply));
    button = u"查看"_s;
  }
  if (const auto homedeck = FindService<IHomedeckMgr>(Services()))
    (void)homedeck->PopupNotice(u"答股中心"_s, text, button, 2);
}

void CMsgChainFilter::ShowGiftNotice(IBaseData* facts) const {
  const DWORD giver = ReadDword(facts, u"dwOperatorId");
  // Remains 0 when there are no facts, and the notice then shows a quantity of 0.
  WORD count = 0;
  if (facts) (void)facts->GetWord(u"wGiftCount", &count);
  const auto gifts = FindService<IGiftMgr>(Services());
  const QString text =
      port::FormatWideV(u"%s(%u)送给您礼物,%s(数量:%d)", Wide(ContactUtil::GetContactName(Services(), giver)), giver,
                        Wide(GiftName(gifts.get(), ReadDword(facts, u"dwGiftId"))), int(count));
  // Without a gift manager the link stays empty and the notice is still put up.
  QString link;
  if (gifts) (void)gifts->GetGiftDetailUrl(&link);
  PopUp(NextGiftId(), u"礼物中心"_s, text, link);
}

void CMsgChainFilter::ShowDepositNotice(IBaseData* facts) const {
  const DWORD self = ContactUtil::GetSelfUin(Services());
  const QString text = port::FormatWideV(u"%s(%u)您好，您已经充值成功，当前Zorvik币：%u。", Wide(OwnName(Services())),
                                         self, ReadDword(facts, u"dwZVMoney"));
  QString link;
  if (const auto gifts = FindService<IGiftMgr>(Services())) (void)gifts->GetDepositUrl(&link);
  PopUp(NextDepositId(), u"充值中心"_s, text, link);
}

// Callers pass a new id each time, so the tip manager opens another window instead of raising an
// earlier one. Show type 2 makes it build a CSysMsgPrompt.
void CMsgChainFilter::PopUp(DWORD msgId, const QString& title, const QString& text, const QString& link) const {
  const ComPtr<IBaseData> notice = NewData();
  const auto tips = FindService<IPopTipMgr>(Services());
  if (!notice || !tips) return;
  (void)notice->SetDword(u"dwMsgID", msgId);
  (void)notice->SetByte(u"cShowType", 2);
  (void)notice->SetStr(u"strTitle", BaseData::Wide(title));
  (void)notice->SetStr(u"strMsg", BaseData::Wide(text));
  (void)notice->SetStr(u"strUrl", BaseData::Wide(link));
  // Takes the reference that ShowPopTip hands out and releases it on return; the manager's table
  // holds its own, which keeps the pop-up alive.
  ComPtr<ISysMsgTip> shown;
  (void)tips->ShowPopTip(notice.get(), shown.Put());
}

}  // namespace sundrix::notices
