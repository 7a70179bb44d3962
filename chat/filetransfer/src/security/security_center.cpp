/*
 * Decides on an offered file from the safe degree in the user's file-transfer settings, and keeps
 * no copy of that degree. CheckFile asks SafeDegree, which goes from the services to the manager
 * and its settings on each call. Only a refusal loads the two configured prompts and puts the file
 * name into them.
 */
#include "security/security_center.h"

#include "interfaces/file_transfer.h"
#include "interfaces/platform_core.h"
#include "port/answer_as.h"
#include "port/wformat.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {

// The configured text with the file name in its one place; a text that is not such a format
// gives the bare text, never a conversion of its own.
QString Prompt(const QString& format, const QString& fileName) {
  return port::FormatTexts(format, {fileName}).value_or(format);
}

// Any failure on the way gives 0, not whatever a failed read left in `degree`, and CheckFile then
// has no objection.
DWORD SafeDegree(const ServiceSource& services) {
  DWORD degree = 0;
  const auto manager = FindService<IFileTransferMgr>(services);
  ComPtr<IFileTransfersSetting> settings;
  if (!manager || FAILED(manager->GetSettings(settings.Put())) || !settings || FAILED(settings->GetSafeDegree(&degree)))
    return 0;
  return degree;
}

}  // namespace

HRESULT CTXFileTransferSecurityCenter::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IDispatch>()) return AnswerAs(static_cast<IIMObject*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CTXFileTransferSecurityCenter::CheckFile(DWORD, BSTR fileName, int* verdict, BSTR* recvPrompt,
                                                 BSTR* sendPrompt) {
  if (!verdict || !recvPrompt || !sendPrompt) return E_INVALIDARG;
  *verdict = SecurityVerdict::kNoObjection;
  if (SafeDegree(m_services) != 2) return S_OK;
  // Detach hands both prompt strings over to the caller, who has to free them.
  const QString name = ToQString(fileName);
  *recvPrompt = BStr(Prompt(DOR::LoadStringW(u"SECURITYCENTER_RECV_REFUSE_PROMPT"_s), name)).Detach();
  *sendPrompt = BStr(Prompt(DOR::LoadStringW(u"SECURITYCENTER_SEND_REFUSE_PROMPT"_s), name)).Detach();
  *verdict = SecurityVerdict::kRefuse;
  return S_OK;
}

HRESULT CTXFileTransferSecurityCenter::SetLevel(BYTE level) {
  // BYTE has no negative values, so the upper bound is the only check.
  if (level > 2) return E_INVALIDARG;
  m_level = level;
  return S_OK;
}

}  // namespace talkpane
