/*
 * Wraps the chat windows' variant of the contact card behind a small interface, so callers need
 * not know the card class. Calls are passed straight to the one owned card, and the state set here
 * lives in that card's public fields. The compact flag has to be set before Create.
 */
#include "homedeck/mini_card_dlg.h"

#include "cards/card_services.h"
#include "cards/contact_card.h"

using homedeck::cards::ContactCard;

CMiniCardDlg::CMiniCardDlg()
    : m_card(std::make_unique<ContactCard>(homedeck::cards::kChatWindowCard, homedeck::cards::NewCoreCardServices())) {}

CMiniCardDlg::~CMiniCardDlg() = default;

BOOL CMiniCardDlg::Create() { return m_card->CreateCard(); }
// Null until the window exists, although the card object itself is there from construction.
CWnd* CMiniCardDlg::Window() const { return m_card->GetSafeHwnd() ? m_card.get() : nullptr; }
void CMiniCardDlg::Refresh(BOOL requestFromServer) { m_card->Refresh(requestFromServer); }
void CMiniCardDlg::ShowBeside(int top, const RECT& anchor) { m_card->ShowBeside(top, anchor); }
void CMiniCardDlg::Hide() { m_card->HideCard(); }
BOOL CMiniCardDlg::IsVisible() const { return m_card->GetSafeHwnd() && m_card->IsWindowVisible(); }
void CMiniCardDlg::SetUin(DWORD uin) { m_card->m_uin = uin; }
DWORD CMiniCardDlg::GetUin() const { return m_card->m_uin; }
void CMiniCardDlg::SetCompact(bool compact) { m_card->m_compact = compact; }
void CMiniCardDlg::SetPending(bool pending) { m_card->m_pending = pending; }
bool CMiniCardDlg::IsHovered() const { return m_card->m_hovered; }
