// The hover card the group panel shows beside a group item, as the panel uses it. The card
// window itself (template 6190, desktop parent) belongs to the card's own class.
#pragma once

#include <memory>

#include "port/types.h"

namespace homedeck::group {

class GroupCard {
 public:
  virtual ~GroupCard() = default;
  virtual bool Exists() const = 0;
  // Creates the card window when it does not exist.
  virtual void Create() = 0;
  virtual bool IsVisible() const = 0;
  virtual void Hide() = 0;
  // Loads the group and repaints the card window at once.
  virtual void Refresh(DWORD group) = 0;
  // Shows the card beside `anchor` (screen coordinates); `top` is the anchor's top in the
  // list's view.
  virtual void ShowBeside(int top, const CRect& anchor) = 0;
  // The card's own hover flag: the pointer rests on the card.
  virtual bool PointerOver() const = 0;
  // True while the pointer rests on the card's item: the card does not hide itself meanwhile,
  // and hides itself (its own timers) once this is cleared and the pointer is off it.
  virtual void SetPending(bool pending) = 0;
};

}  // namespace homedeck::group
