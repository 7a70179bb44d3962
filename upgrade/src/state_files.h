// The upgrade's enciphered files: the version-state file RKVersion.dat (a 32-byte header,
// then an envelope holding the module list and perhaps a text), the downloaded version list
// (one envelope holding the version text and the module list) and RKVersion.tag.
#pragma once

#include <QByteArray>
#include <QString>

#include "renewkit/module_info.h"

namespace renewkit {

bool WriteState(const ModuleList& modules, const QString& path, const QString* text, const QByteArray& key);
// A missing file succeeds with an empty list; a wrong header or envelope fails, empty.
bool ReadState(ModuleList& modules, const QString& path, QString* text, const QByteArray& key);
// True when the file holds at least the 32-byte header with its marker.
bool HasStateHeader(const QString& path);
bool ReadVersionList(const QString& path, QString& versionText, ModuleList& modules, const QByteArray& key);
bool WriteVersionText(const QString& path, const QString& text);

}  // namespace renewkit
