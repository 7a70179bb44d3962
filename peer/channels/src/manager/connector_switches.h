// Which connector kinds may be used at all: the switches of "nat.xml" in the platform's misc
// folder, or of the packed "nat.dat" beside it, which takes precedence. Loaded on first use
// and kept; a missing or unreadable file leaves every kind switched off.
#pragma once

#include <QByteArray>
#include <QString>

#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;

namespace peerway {

class ZV_TEST_API ConnectorSwitches {
 public:
  // "platformmisc:nat.xml", as a plain path when the folder is a registered file view.
  [[nodiscard]] static QString DefaultPath();

  // An empty path stands for DefaultPath, resolved when the switches are first read.
  explicit ConnectorSwitches(QString xmlPath = QString());
  ~ConnectorSwitches();
  ConnectorSwitches(ConnectorSwitches&&) noexcept;
  ConnectorSwitches& operator=(ConnectorSwitches&&) noexcept;

  // The kind's switch ("bId<kind>"); false when missing.
  [[nodiscard]] bool IsSwitchedOn(WORD connectorId);

 private:
  void Load();
  [[nodiscard]] bool LoadXml(IBaseData* loaded) const;

  QString m_xmlPath;
  bool m_loaded = false;
  ComPtr<IBaseData> m_switches;
};

// The object of a packed switches file: marker 120 and a length (both 16-bit big-endian),
// then that many bytes of a packed data object. False for anything else.
[[nodiscard]] ZV_TEST_API bool ReadPackedSwitches(const QByteArray& content, IBaseData* loaded);

}  // namespace peerway
