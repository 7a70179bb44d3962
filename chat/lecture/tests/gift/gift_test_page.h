// The gift box page the gift tests serve and follow links on.
#pragma once

#include <QString>

inline const QString kGiftBoxPage = QStringLiteral("http://127.0.0.1:8080/box");
