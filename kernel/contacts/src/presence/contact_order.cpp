/*
 * Orders contacts by name under Chinese collation, with unnamed ones last.
 */
#include "kernel/contacts/contact_order.h"

#include <QCollator>
#include <QLocale>

namespace ContactUtil {

bool NameLess(const QString& nameA, DWORD uinA, const QString& nameB, DWORD uinB) {
  if (nameA.isEmpty() != nameB.isEmpty()) return !nameA.isEmpty();
  // One collator per thread, built on first use and then reused.
  thread_local const QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
  const int order = collator.compare(nameA, nameB);
  if (order != 0) return order < 0;
  // Equal names fall back to the uin, which keeps the order definite.
  return uinA < uinB;
}

}  // namespace ContactUtil
