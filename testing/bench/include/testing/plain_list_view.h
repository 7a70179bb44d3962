// The anchor of the benchmarks of the project's lists of names: the same names in a sorted
// model shown by a list view, the plainest way Qt offers.
#pragma once

#include <QListView>
#include <QStandardItemModel>
#include <QStringList>

#include "testing/side_by_side.h"

namespace bench {

enum class ListPaint { kNone, kOnce };

// Seconds to fill, sort and show such a list (200 by 600 pixels); with kOnce it is also painted.
inline double PlainSortedListSeconds(const QStringList& names, ListPaint paint) {
  QStandardItemModel model;
  QListView view;
  view.resize(200, 600);
  return Seconds([&] {
    for (const QString& name : names) model.appendRow(new QStandardItem(name));
    model.sort(0);
    view.setModel(&model);
    view.show();
    if (paint == ListPaint::kOnce) benchmark::DoNotOptimize(view.grab());
  });
}

}  // namespace bench
