/*
 * Builds the texts and log lines of the gift code and moves data between its records. The copy
 * functions skip a field that the source does not hold, so a later read of the target falls back
 * on the reader's own default. The sending and routing functions work through the service source
 * they are given. Nothing here keeps state between calls, so the order of calls does not matter.
 */
#include "gifts/gift_helpers.h"

#include <array>

#include "info/info_common.h"
#include "interfaces/data_route.h"
#include "interfaces/gift_mgr.h"
#include "interfaces/homedeck_setting.h"
#include "kernel/groups/group_cmd.h"
#include "shared/base_data.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace gifts::GiftTexts {

QString ReturnCodeText(DWORD code) {
  static constexpr std::array<const char16_t*, 5> kKeys = {u"RET_PRE_LESS_MON", u"RET_PRE_DB_ERR", u"RET_PRE_SYS_ERR",
                                                           u"RET_PRE_ENABLE", u"RET_ENABLE_REC"};
  // Codes count from 1 and the table from 0: code 1 reads entry 0 and code 5 reads entry 4. Code
  // 0, code 6 or a key without resource text falls through to the hexadecimal form, so 16 gives
  // error code=0x10.
  if (code >= 1 && code <= kKeys.size())
    if (QString text = DOR::LoadStringW(QString::fromUtf16(kKeys[code - 1])); !text.isEmpty()) return text;
  return u"error code=0x%1"_s.arg(code, 0, 16);
}

QString HexLine(const char16_t* name, DWORD value) {
  return QString::fromUtf16(name) + u"=0x%1 \r\n"_s.arg(value, 0, 16);
}
QString TextLine(const char16_t* name, const QString& value) {
  return QString::fromUtf16(name) + u"=%1 \r\n"_s.arg(value);
}
QString NumberLine(const char16_t* name, INT64 value) { return QString::fromUtf16(name) + u"=%1 \r\n"_s.arg(value); }
QString UinLine(const char16_t* name, DWORD uin, const QString& displayName) {
  // The display name goes in last, so a %1 or %2 inside it is not taken for a place marker.
  return QString::fromUtf16(name) + u"=%1(%2) \r\n"_s.arg(uin).arg(displayName);
}

void Log(const char16_t* tag, std::initializer_list<QString> lines) {
  for (const QString& line : lines) contacts::InfoLog::Write(contacts::InfoLog::kNormal, tag, line);
}

void CopyDword(IBaseData* from, IBaseData* to, const char16_t* name) {
  DWORD value = 0;
  if (SUCCEEDED(from->GetDword(name, &value))) to->SetDword(name, value);
}
void CopyWord(IBaseData* from, IBaseData* to, const char16_t* name) {
  WORD value = 0;
  if (SUCCEEDED(from->GetWord(name, &value))) to->SetWord(name, value);
}
void CopyByte(IBaseData* from, IBaseData* to, const char16_t* name) {
  BYTE value = 0;
  if (SUCCEEDED(from->GetByte(name, &value))) to->SetByte(name, value);
}
void CopyStr(IBaseData* from, IBaseData* to, const char16_t* name) {
  QString value;
  if (BaseData::GetStr(from, name, value)) to->SetStr(name, BaseData::Wide(value));
}

bool Send(const ServiceSource& services, WORD subCommand, IBaseData* request, IProtocolParseBase* codec,
          ICSReplySink* sink, DWORD to) {
  return GroupCmd::SendCommand(services, GiftWire::kCommand, subCommand, request, codec, sink, 0, to);
}

ComPtr<IHomedeckSetting> Settings(const ServiceSource& services) {
  const auto settings = FindService<IHomedeckSetting>(services);
  if (!settings) return {};
  return settings;
}

void RouteSystemItem(const ServiceSource& services, const QString& key, const QString& subtype, IBaseData* notice) {
  const auto centre = FindService<IIMDataRouteCenter>(services);
  if (!centre) return;
  const ComPtr<IBaseData> item = contacts::NewData();
  const ComPtr<IBaseData> behaviour = contacts::NewData();
  // Both records are needed before anything is routed; if either cannot be created the item is not
  // sent.
  if (!item || !behaviour) return;
  item->SetStr(u"key", BaseData::Wide(key));
  item->SetStr(u"maintype", u"system");
  item->SetStr(u"subtype", BaseData::Wide(subtype));
  item->SetData(u"iMsgData", notice);
  behaviour->SetBool(u"bMsgBehavior_ShowTip", FALSE);
  behaviour->SetBool(u"bMsgBehavior_PlaySound", FALSE);
  (void)centre->Route(u"system", item.get(), behaviour.get(), nullptr);
}

}  // namespace gifts::GiftTexts
