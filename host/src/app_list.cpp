/*
 * Keeps the list of registered clients current by asking about each entry and dropping those that
 * are gone. Sweep walks the entries, Alive picks the question and puts it to the Liveness given at
 * construction, and the remaining count goes to the observer. Matches and SameObject are helpers
 * with which callers pick entries.
 */
#include "app_list.h"

#include "port/bstr.h"

namespace spanhost {

AppList::AppList(Liveness& liveness) : m_liveness(liveness) {}

bool AppList::Alive(AppEntry& entry) {
  // Helper programs are judged by their process, client applications by their window.
  if (entry.category != 0 && entry.type != 1) return m_liveness.ProcessExists(entry.processId);
  switch (m_liveness.ProbeWindow(entry.app.get(), entry.window)) {
    case Liveness::Answer::Alive:
      entry.noAnswerCount = 0;
      return true;
    // A silent client stays listed; a later answer of Alive sets its count back to 0.
    case Liveness::Answer::NoAnswer:
      ++entry.noAnswerCount;
      return true;
    case Liveness::Answer::Gone:
      return false;
  }
  return false;
}

void AppList::Sweep() {
  std::size_t i = 0;
  while (i < m_entries.size()) {
    const std::size_t count = m_entries.size();
    const bool keep = Alive(m_entries[i]);
    // A call that arrived while a client was asked changed the list: stop here.
    if (m_entries.size() != count) return;
    if (keep)
      ++i;
    else
      m_entries.erase(m_entries.begin() + std::ptrdiff_t(i));
  }
  if (m_countObserver) m_countObserver(m_entries.size());
}

bool Matches(const AppEntry& entry, const REGINFO& info, DWORD option, DWORD allowed) {
  // Bits outside the mask are ignored, so an option of 0 matches every entry.
  const DWORD selected = option & allowed;
  if ((selected & kAppOptAccount) && entry.account != ToQString(info.bsAccount, true)) return false;
  if ((selected & kAppOptUin) && entry.uin != info.dwUin) return false;
  if ((selected & kAppOptCategory) && entry.category != info.wAppCat) return false;
  if ((selected & kAppOptType) && entry.type != info.wAppType) return false;
  if ((selected & kAppOptDisplayName) && entry.displayName != ToQString(info.bsAppDisplayName, true)) return false;
  return true;
}

bool SameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  // COM gives one IUnknown pointer per object, while its other interface pointers may differ, so
  // these are the ones to compare.
  ComPtr<IUnknown> ia;
  ComPtr<IUnknown> ib;
  (void)a->QueryInterface(uuidof<IUnknown>(), ia.PutVoid());
  (void)b->QueryInterface(uuidof<IUnknown>(), ib.PutVoid());
  return ia && ia == ib;
}

}  // namespace spanhost
