// The three stock views a stock mini card shows (intraday chart, day K-line chart, quote
// details), made by the stock panel's chart windows and plugged in through a factory.
#pragma once

#include <functional>
#include <memory>

#include "port/types.h"
#include "port/visibility.h"

class CWnd;

namespace homedeck::stock {

class MiniCardViews {
 public:
  enum Tab { kIntraday = 0, kDayKLine = 1, kInfo = 2 };
  virtual ~MiniCardViews() = default;
  // Creates the three views as child windows of the card.
  virtual void CreateViews(CWnd* card) = 0;
  // The view of a tab; null when it has no window.
  virtual CWnd* View(int tab) = 0;
  // The stock every view shows (its reference index); 0 draws them empty.
  virtual void SetStock(DWORD stock) = 0;
};

using MiniCardViewsFactory = std::function<std::unique_ptr<MiniCardViews>()>;
// The factory each new card asks for its views; without one a card shows only its head.
ZV_TEST_API void SetMiniCardViewsFactory(MiniCardViewsFactory factory);
ZV_TEST_API std::unique_ptr<MiniCardViews> MakeMiniCardViews();

}  // namespace homedeck::stock
