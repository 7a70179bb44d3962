// The message manager's toolbar: export, delete and refresh, with pictures of its own.
#pragma once

#include <memory>

#include "lookkit/dor_toolbar_ctrl.h"

class CImageList;

namespace homedeck::records {
inline constexpr UINT kMsgMgrToolBarId = 0xE802;
inline constexpr UINT kToolExport = 34001;
inline constexpr UINT kToolDelete = 34002;
inline constexpr UINT kToolRefresh = 34003;
}  // namespace homedeck::records

class CMsgMgrToolBar : public CDORToolBarCtrl {
 public:
  CMsgMgrToolBar();
  ~CMsgMgrToolBar() override;
  using CDORToolBarCtrl::Create;
  // Creates the bar on `parent` with its three buttons; FALSE when that fails.
  BOOL Init(CWnd* parent);
  void LoadImages();

 private:
  std::unique_ptr<CImageList> m_images;
};
