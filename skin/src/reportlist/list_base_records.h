// The private records of CListBase: one per logical column, one per item.
#pragma once

#include <vector>

#include <QString>

#include "lookkit/list_base.h"

struct CListBase::ColumnRecord {
  BYTE enabled = 1;
  BYTE hideable = 0;
  BYTE visible = 1;
  int width = 0;
  int order = 0;
  UINT mask = 0;
  int format = 0;
  int image = -1;
  QString text;
};

struct CListBase::SubItem {
  bool set = false;
  bool callback = false;
  QString text;
  int image = 0;
  int indent = 0;
};

struct CListBase::ItemRecord {
  LPARAM data = 0;
  std::vector<SubItem> subItems;
};
