/*
 * Keeps one pop-up per pair of message id and show type. ShowPopTip builds, shows and records a
 * new one, or raises the one on record; ClosePopTip removes the entry and then closes the pop-up.
 * The table owns one reference to each, and the caller of ShowPopTip receives another to release.
 */
#include "notices/pop_tip_mgr.h"

#include <QWidget>

#include "frame/sundrix_classes.h"
#include "notices/sys_msg_tips.h"
#include "port/messages.h"
#include "port/ui/wnd.h"
#include "shared/base_data.h"

namespace sundrix::notices {

CDORPopTipMgr::~CDORPopTipMgr() {
  // Released outside the table: a pop-up's destruction may reach the manager.
  auto tips = std::move(m_tips);
  // A moved-from map need not be empty, so it is cleared before the local table releases the
  // pop-ups.
  m_tips.clear();
}

HRESULT CDORPopTipMgr::ShowPopTip(IBaseData* notice, ISysMsgTip** tip) {
  if (!tip) return E_POINTER;
  *tip = nullptr;
  if (!notice) return E_FAIL;
  DWORD msgId = 0;
  BYTE showType = 0;
  (void)notice->GetDword(u"dwMsgID", &msgId);
  (void)notice->GetByte(u"cShowType", &showType);
  const Key key{msgId, showType};

  const auto found = m_tips.find(key);
  if (found == m_tips.end()) {
    ComPtr<ISysMsgTip> created;
    if (showType == 1) {
      const auto centred = MakeLocked<CSysMsgTip>();
      centred->SetServiceSource(m_services);
      created = centred;
    } else if (showType == 2) {
      const auto prompt = MakeLocked<CSysMsgPrompt>();
      prompt->SetServiceSource(m_services);
      created = prompt;
    } else {
      return E_FAIL;
    }
    (void)created->Show(msgId, showType, notice);
    // The table copies the reference before Detach gives the original to the caller.
    m_tips.emplace(key, created);
    *tip = created.Detach();
    return S_OK;
  }

  // Keeps the pop-up alive if raising its window leads to ClosePopTip erasing the entry.
  const ComPtr<ISysMsgTip> shown = found->second;
  *tip = ComPtr<ISysMsgTip>(shown).Detach();
  HWND handle = nullptr;
  (void)shown->GetTipWnd(&handle);
  CWnd* window = handle ? CWnd::FromHandle(handle) : nullptr;
  if (!window) return E_FAIL;
  // SW_RESTORE would shrink a maximised window.
  if (!window->IsZoomed()) window->ShowWindow(SW_RESTORE);
  if (QWidget* widget = window->Widget()) {
    widget->raise();
    widget->activateWindow();
  }
  return S_OK;
}

HRESULT CDORPopTipMgr::ClosePopTip(DWORD msgId, BYTE showType) {
  const auto found = m_tips.find(Key{msgId, showType});
  if (found == m_tips.end()) return E_NOTFOUND;
  // Kept until the table is consistent again.
  const ComPtr<ISysMsgTip> closing = found->second;
  m_tips.erase(found);
  (void)closing->Close();
  return S_OK;
}

}  // namespace sundrix::notices
