// The probe's request on the chat windows' member lists.
#pragma once

#include <QJsonObject>

namespace zv_probe {

// The member lists of the visible windows: caption and the members' Uins in row order.
QJsonObject memberLists();

}  // namespace zv_probe
