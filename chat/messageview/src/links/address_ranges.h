// Web addresses inside message text.
#pragma once

#include <vector>

#include <QString>

struct AddressRange {
  int start = 0;
  int end = 0;  // behind the last character
};

// Each address that begins with "http:", "https:", "ftp:", "mailto:" or "www." (letter case
// as typed), up to the next white space.
std::vector<AddressRange> FindAddressRanges(const QString& text);
// The address a click opens: http and https as they are, "www." as http; empty for anything
// else.
QString OpenableAddress(const QString& address);
