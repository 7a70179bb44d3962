/*
 * Creates and owns the precaution dialog; a pointer from New is valid until the next successful
 * New or the opener's end.
 */
#include "panel/precaution_opener.h"

#include "panel/stock_precaution_dlg.h"

namespace homedeck::stock {

PrecautionOpener::PrecautionOpener() = default;

PrecautionOpener::~PrecautionOpener() = default;

CWnd* PrecautionOpener::New() {
  auto dialog = std::make_unique<CStockPrecautionDlg>();
  if (!dialog->Create(CStockPrecautionDlg::kTemplateId, nullptr)) return nullptr;
  // Reached only after Create succeeded, so a failure keeps the old dialog.
  m_dialog = std::move(dialog);
  return m_dialog.get();
}

void PrecautionOpener::SetMode(CWnd* dialog, LONG mode) {
  if (dialog && dialog == m_dialog.get()) m_dialog->SetMode(mode);
}

}  // namespace homedeck::stock
