// What the probe answers: queries read the windows as the user sees them; input requests
// leave the input to deliver in `input` (sent afterwards from the event loop).
#pragma once

#include <functional>

#include <QJsonObject>

namespace zv_probe {

// Requests, by "op":
//   process                      the probe's process: pid and program file
//   windows                      the top-level windows: title, visible, geometry
//   key-colour                   looks at every shown window for the skin's key colour
//   controls  window             the window's controls: id, text, edit text, rich text,
//                                visible, checked, a combo box's shown choice
//   lists                        the contact lists of the visible windows: folders and items
//   members                      the member lists of the visible windows: caption and Uins;
//                                a room tree's rooms with their members and rows
//   menus                        the shown pop-up menus: item ids and texts
//   activate  id                 double-clicks the entry `id` in the shown contact list; in a
//                                folded folder clicks the folder's header instead and answers
//                                "folded" (ask again once the folder shows the entry)
//   type      window id text     types the text into the control (its old text selected first)
//   key       window id key [modifiers]
//                                presses a key (Return, Escape, Tab, Up, Down, a letter) in
//                                the control, with the modifiers named in a list (Control,
//                                Shift, Alt)
//   click     window id          clicks the middle of the control
//   tip       window id          the tip the control shows with the pointer resting on its
//                                middle, as plain text (empty: none)
//   drag      window from to [button] [double]
//                                a press at `from` on the window, a move to `to` and a release
//                                there; "double" with the same points double-clicks
//   tab       window id tab      clicks the tab `tab` of a tab row
//   follow    window id url      follows a link of the page view in the control, as a click on
//                                the link does: the view navigates to the address
//   choose    id                 clicks the item of a shown pop-up menu
//   file-dialog path             answers the next open, save or folder dialog with `path`
//   service   call               calls the main-window manager: "LogoutToLogin"
// A window is named by its title; a visible one is taken before a hidden one. Every answer
// names in "key-colour" the windows that showed the skin's key colour, each as it was before
// the request: those shown, or with something inside them shown, since the last request.
QJsonObject Answer(const QJsonObject& request, std::function<void()>& input);

}  // namespace zv_probe
