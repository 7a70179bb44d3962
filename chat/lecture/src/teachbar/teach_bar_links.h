// What the teaching tool bar needs from outside: the own Uin, contact names, the group object
// and the video, settings and MP3 player services, each asked for anew when needed (null when missing).
// The shipped links look them up through the services they are given; tests put fakes in their place.
#pragma once

#include <functional>

#include <QString>

#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IGroup;
struct IFauxcamMgr;
struct IVideoCenter;
struct IHomedeckSetting;
struct ITonejackMgr;

namespace lecture::teachbar {

struct TeachBarLinks {
  std::function<DWORD()> selfUin;
  std::function<QString(DWORD uin)> contactName;
  std::function<ComPtr<IGroup>(DWORD group)> group;
  std::function<ComPtr<IFauxcamMgr>()> fauxcam;
  std::function<ComPtr<IVideoCenter>()> videoCenter;
  std::function<ComPtr<IHomedeckSetting>()> setting;
  std::function<ComPtr<ITonejackMgr>()> music;
};

ZV_TEST_API TeachBarLinks ShippedTeachBarLinks(const ServiceSource& services);

}  // namespace lecture::teachbar
