/*
 * Finds, opens and messages chat sessions through services looked up in a ModuleEnvironment. Most
 * helpers build on FindSession, which gives a session or null, and on ContactKind, which derives
 * the session kind from a contact's relation. A missing service or session ends a call quietly,
 * with a null, zero or false result where there is one. No service or session is kept between
 * calls.
 */
#include "frame/chat_helpers.h"

#include "interfaces/msg_chain.h"
#include "interfaces/msg_pack.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace sundrix::chat {

LONG ContactKind(const ModuleEnvironment& environment, DWORD uin) {
  // Without a relation function the relation counts as 0, which leads to a temporary session.
  const DWORD relation = environment.relationType ? environment.relationType(uin) : 0;
  return relation == 1 || relation == 2 ? kChatSessionBuddy : kChatSessionTemp;
}

ComPtr<IChatSession> FindSession(const ModuleEnvironment& environment, DWORD id, LONG kind) {
  ComPtr<IChatSession> session;
  if (const auto manager = FindService<IChatSessionMgr>(environment.lookUp))
    (void)manager->FindSession(id, kind, session.Put());
  return session;
}

HWND SessionWindow(const ModuleEnvironment& environment, DWORD id, LONG kind) {
  HWND window = nullptr;
  if (const auto session = FindSession(environment, id, kind)) (void)session->GetWindowHandle(&window);
  return window;
}

DWORD_PTR SessionState(const ModuleEnvironment& environment, DWORD id, LONG kind) {
  void* window = nullptr;
  if (const auto session = FindSession(environment, id, kind)) (void)session->GetWindow(&window);
  return reinterpret_cast<DWORD_PTR>(window);
}

void OpenSession(const ModuleEnvironment& environment, DWORD id, LONG kind, IBaseData* context) {
  // Receives the opened session only because the call hands one back; it is not used, and a
  // failure to open is not reported.
  ComPtr<IChatSession> session;
  if (const auto manager = FindService<IChatSessionMgr>(environment.lookUp))
    (void)manager->OpenSession(id, kind, context, session.Put());
}

void OpenContactSession(const ModuleEnvironment& environment, DWORD uin, IBaseData* context) {
  // Keeps the user from opening a session with themselves. When the environment has no selfUin
  // function, the test is skipped and the session opens.
  if (environment.selfUin && uin == environment.selfUin()) return;
  OpenSession(environment, uin, ContactKind(environment, uin), context);
}

bool HasChain(const ModuleEnvironment& environment, const QString& mainType, const QString& key) {
  const auto chains = FindService<IIMMsgChainMgr>(environment.lookUp);
  ComPtr<IBaseArray> list;
  UINT count = 0;
  if (!chains || FAILED(chains->GetChains(list.Put())) || !list || FAILED(list->GetCount(&count))) return false;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IUnknown> element;
    // An element that cannot be read, or is not a chain, is skipped, so one bad entry does not
    // hide a match further on.
    if (FAILED(list->GetUnknown(i, uuidof<IUnknown>(), element.PutVoid())) || !element) continue;
    const auto chain = element.As<IMsgChain>();
    if (!chain) continue;
    BStr chainMainType, chainKey;
    if (FAILED(chain->GetMainType(chainMainType.Put())) || FAILED(chain->GetKey(chainKey.Put()))) continue;
    // Both texts must match exactly, including case.
    if (chainMainType.ToQString() == mainType && chainKey.ToQString() == key) return true;
  }
  return false;
}

void ShowPack(const ModuleEnvironment& environment, DWORD id, LONG kind, IIMMsgPack* pack) {
  const auto session = FindSession(environment, id, kind);
  ComPtr<IBaseData> param;
  if (!session || !BaseData::CreateData(param.Put())) return;
  // The pack travels inside a data object, because DoAction takes its parameter in that form.
  param->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack);
  (void)session->DoAction(kChatActionShowPack, param.get());
}

void SetFontAndShow(const ModuleEnvironment& environment, DWORD uin, IIMMsgPack* pack) {
  ComPtr<IBaseData> font;
  if (pack && BaseData::CreateData(font.Put())) {
    font->SetDword(u"dwColor", 0);
    font->SetStr(u"strFontName", u"宋体");
    font->SetByte(u"cSize", 10);
    (void)pack->SetFont(font.get());
  }
  // Without a session manager the relation lookup is spared, but the pack has its new font by now.
  if (!FindService<IChatSessionMgr>(environment.lookUp)) return;
  ShowPack(environment, uin, ContactKind(environment, uin), pack);
}

// The tip is itself the action's parameter, so it needs no wrapping as in ShowPack.
void Notify(const ModuleEnvironment& environment, DWORD id, LONG kind, IBaseData* tip) {
  if (const auto session = FindSession(environment, id, kind)) (void)session->DoAction(kChatActionNotice, tip);
}

}  // namespace sundrix::chat
