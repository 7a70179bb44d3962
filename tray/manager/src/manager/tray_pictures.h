// The pictures of the tray manager: the status icons and the frames of the message icon sets,
// from the skin folder, loaded once per file and kept for the process.
#pragma once

#include <vector>

#include <QIcon>
#include <QString>

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IContactInfoCore;

namespace notibar {

// Status icons.
inline constexpr UINT kIconOnline = 7725, kIconOffline = 7727, kIconBusy = 7731, kIconAway = 7732,
                      kIconInvisible = 7733;

// The skin file of a status icon ("Notibar/online.ico", ...).
ZV_TEST_API QString StatusIconFile(UINT statusIcon);
// The status icon of an own status (1 online, 2 busy, 3 away, 5 invisible, any other offline).
ZV_TEST_API UINT StatusIconOf(WORD status);

// A skin picture through the cache: an icon file as it is, any other picture with its magenta
// pixels transparent.
ZV_TEST_API QIcon CachedPicture(const QString& path);
// Empties the cache.
ZV_TEST_API void ClearPictureCache();

// The six frames of a message icon set: the picture five times and an empty slot; no frames
// for "mobile" and for a buddy whose head picture cannot be found or loaded. A buddy's head file
// is found through `services`.
ZV_TEST_API std::vector<QIcon> MessageFrames(const ServiceSource& services, const QString& mainType, const QString& key,
                                             IContactInfoCore* contacts);

}  // namespace notibar
