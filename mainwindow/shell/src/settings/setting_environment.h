// What the settings component reaches besides the values it keeps: the platform core's
// services, the signed-in user, the screen and the files of automatic start and of the
// registry database. The program uses DefaultEnvironment(); tests replace parts of it.
#pragma once

#include <functional>

#include <QString>

#include "port/com.h"
#include "shared/service_source.h"

namespace homedeck {

struct SettingEnvironment {
  ServiceSource services;            // service look-up through the core object
  std::function<DWORD()> selfUin;    // the signed-in user's Uin, 0 before sign-in
  std::function<int()> screenWidth;  // width of the primary screen in pixels
  QString launcher;                  // the program that automatic start runs
  QString autostartEntry;            // the desktop entry that starts it at log-in
  QString registryFile;              // the all-user registry database the values are kept in
};

SettingEnvironment DefaultEnvironment();

}  // namespace homedeck
