/*
 * Builds and checks the command records sent to the server, and turns callback results into log
 * text. Create stores the command numbers under the same field names that IsCommand reads back,
 * colon included, so the two have to change together.
 */
#include "kernel/cs_request.h"

#include "interfaces/callback_sinks.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/text_log.h"

using namespace Qt::StringLiterals;

namespace CSRequest {

BOOL Create(WORD command, WORD subCommand, DWORD toUin, IBaseData** request) {
  if (!request) return 0;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put()) || !data) return 0;
  data->SetWord(u"wCsCmdNo:", command);
  data->SetWord(u"wSubCmdNo:", subCommand);
  data->SetDword(u"dwToUin", toUin);
  *request = data.Detach();
  return 1;
}

// Each mismatch is logged as an assertion, so this suits checking an expected command, not trying
// several in turn.
bool IsCommand(IBaseData* data, WORD command, WORD subCommand) {
  WORD value = 0;
  if (!data || FAILED(data->GetWord(u"wCsCmdNo:", &value)) || value != command) {
    TextLog::Assert(u"unhandled cmd!"_s);
    return false;
  }
  if (FAILED(data->GetWord(u"wSubCmdNo:", &value)) || value != subCommand) {
    TextLog::Assert(u"unhandled subcmd!"_s);
    return false;
  }
  return true;
}

BOOL GetSender(ICSSender** sender) {
  if (!sender) return 0;
  *sender = nullptr;
  // A reported success with a null sender still counts as failure, so after 1 the pointer can be
  // used.
  return CsCmd::GetService(sender) && *sender ? 1 : 0;
}

}  // namespace CSRequest

namespace CSReply {

QString CallbackResultText(LONG code, const QString& action, IBaseData* data, LONG* level) {
  if (level) *level = code == CallbackResult::Success ? 3 : 2;
  if (code == CallbackResult::Success) return action + u"成功。"_s;
  if (code == CallbackResult::TimeOut) return action + u"超时。"_s;
  // All bits set stands for a return code that could not be read, so it shows as 0xffffffff.
  DWORD retCode = 0xFFFFFFFF;
  QString message;
  if (data) {
    if (FAILED(data->GetDword(u"@CallbackResult_dwRetCode", &retCode))) retCode = 0xFFFFFFFF;
    (void)BaseData::GetStr(data, u"@CallbackResult_strFailPrompt", message);
  }
  // arg() works on the literal alone, so a percent sign in the action stays as it is. The code is
  // in hex: 10 gives "code=0xa".
  return action + u"失败："_s + u"code=0x%1,msg=%2"_s.arg(retCode, 0, 16).arg(message);
}

void LogCallbackResult(LONG code, const char16_t* tag, const QString& action, IBaseData* data) {
  LONG level = 2;
  const QString text = CallbackResultText(code, action, data, &level);
  TextLog::Write(level, tag, text);
}

}  // namespace CSReply
