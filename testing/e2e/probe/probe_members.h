// The probe's request on the chat windows' member lists.
#pragma once

#include <QJsonObject>

namespace zv_probe {

// The member lists of the visible windows: caption and the members' Uins in row order; a
// group's room tree gives its members and its rooms, each with the members shown in it.
QJsonObject memberLists();

}  // namespace zv_probe
