#include "modeless/self_deleting_dlg.h"

#include <QObject>

#include "notices/tip_rich_view.h"
#include "port/post_to_main.h"
#include "port/ui/after_base.h"
#include "port/ui/deferred_delete.h"

namespace sundrix::dialogs {

CSelfDeletingDlg::CSelfDeletingDlg(UINT templateId, CWnd* parent)
    : CCommonDlg(templateId, parent), m_guard(std::make_unique<QObject>()) {}

CSelfDeletingDlg::~CSelfDeletingDlg() = default;

LRESULT CSelfDeletingDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_DESTROY) return CCommonDlg::WindowProc(message, wParam, lParam);
  return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam), [&] {
    // Deleted once the destruction has unwound and no nested loop it owns runs; the guard goes with
    // the object.
    port::PostToMain(m_guard.get(), [this](QObject&) { port::ui::DeleteWindowLater(this, [this] { delete this; }); });
  });
}

bool ForwardTipLink(LPARAM lParam, int id, notices::CTipRichView& view) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header || header->idFrom != UINT_PTR(id) || header->code != EN_LINK) return false;
  view.OnLinkNotify(*reinterpret_cast<const ENLINK*>(lParam));
  return true;
}

}  // namespace sundrix::dialogs
