// Server banners: the per-user list of banners the server publishes, their pictures kept in
// "GlobalDataMisc:banners\" and checked against the server's digest.
#pragma once

#include "port/com.h"

struct IBaseData;
struct ISinkHelper;

inline constexpr CLSID CLSID_CServerBannerMgr = "{26EB33B9-280A-493A-87EC-DE6AED3AC625}"_guid;

struct ZV_INTERFACE IServerBannerMgr : IDispatch {
  static constexpr IID iid = "{CD052664-65DA-40F2-982E-A4455DE8E77C}"_guid;
  // Asks for the list changes since the stored list version. The sink hears -2 with the
  // reply, -4 with "@CallbackResult_dwRetCode"/"@CallbackResult_strFailPrompt", -3 for an
  // unusable list or -5 on time-out. S_OK when it joined a request in flight.
  [[nodiscard]] virtual HRESULT UpdateServerBanners(ISinkHelper* sink) = 0;

 protected:
  ~IServerBannerMgr() = default;
};

// Told (id, 0, record) after the server changed a banner, (id, 0, null) after it removed one
// and (id, 1, record) once the banner's picture is verified.
struct ZV_INTERFACE IServerBannerSink : IUnknown {
  static constexpr IID iid = "{E6C0444B-6757-4F15-885D-192795AE0D98}"_guid;
  virtual HRESULT OnServerBanner(DWORD id, LONG kind, IBaseData* record) = 0;

 protected:
  ~IServerBannerSink() = default;
};
