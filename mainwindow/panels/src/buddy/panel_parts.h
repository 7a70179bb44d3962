// What the buddy and recent panels share besides their services: the contact page's requests
// the menus hand on, and the hover card they show over a head picture.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "port/types.h"

namespace homedeck::panels {

// Requests that change server data; the contact page performs them (each answers an HRESULT).
class ContactRequests {
 public:
  virtual ~ContactRequests() = default;
  virtual HRESULT DeleteBuddy(DWORD uin) = 0;
  virtual HRESULT AddFolder(const QString& name) = 0;
  virtual HRESULT RenameFolder(DWORD folder, const QString& name) = 0;
  virtual HRESULT DeleteFolder(DWORD folder) = 0;
  virtual HRESULT MoveContact(DWORD uin, DWORD folder) = 0;
};

// A hover card of a person (its Uin) or of a group (its number). The panel writes the id and
// the pending flag and reads the hovered flag (the pointer rests on the card).
class HoverCard {
 public:
  virtual ~HoverCard() = default;
  virtual void SetId(DWORD id) = 0;
  virtual DWORD Id() const = 0;
  virtual void SetPending(bool pending) = 0;
  virtual bool Hovered() const = 0;
  virtual bool Visible() const = 0;
  // Reloads the card for its id and repaints it at once.
  virtual void Refresh() = 0;
  // Places the card beside `anchor` (screen coordinates) with `top` as its top and shows it.
  virtual void ShowBeside(int top, const CRect& anchor) = 0;
  virtual void Hide() = 0;
};

enum class CardKind { Person, Group };
// Makes a card on first use; null when no card can be shown.
using CardFactory = std::function<std::unique_ptr<HoverCard>(CardKind)>;

// The key that means "no contact": hovered ids and Uins use it.
inline constexpr DWORD kNoId = 0xFFFFFFFF;

}  // namespace homedeck::panels
