#include "common/locale_util.h"

#include <atomic>

#include <QLocale>

namespace {

struct KnownLocale {
  LocaleUtil::LocaleId id;
  QLocale::Language language;
  QLocale::Territory territory;
};

// The locales the system can be set to, with their identifiers' default sort order.
constexpr KnownLocale kKnownLocales[] = {
    {0x0804, QLocale::Chinese, QLocale::China},         {0x0404, QLocale::Chinese, QLocale::Taiwan},
    {0x0C04, QLocale::Chinese, QLocale::HongKong},      {0x1004, QLocale::Chinese, QLocale::Singapore},
    {0x1404, QLocale::Chinese, QLocale::Macao},         {0x0409, QLocale::English, QLocale::UnitedStates},
    {0x0809, QLocale::English, QLocale::UnitedKingdom}, {0x0C09, QLocale::English, QLocale::Australia},
    {0x1009, QLocale::English, QLocale::Canada},        {0x0411, QLocale::Japanese, QLocale::Japan},
    {0x0412, QLocale::Korean, QLocale::SouthKorea},     {0x0407, QLocale::German, QLocale::Germany},
    {0x040C, QLocale::French, QLocale::France},         {0x0410, QLocale::Italian, QLocale::Italy},
    {0x0C0A, QLocale::Spanish, QLocale::Spain},         {0x0419, QLocale::Russian, QLocale::Russia},
    {0x0416, QLocale::Portuguese, QLocale::Brazil},     {0x0816, QLocale::Portuguese, QLocale::Portugal},
    {0x0413, QLocale::Dutch, QLocale::Netherlands},     {0x041E, QLocale::Thai, QLocale::Thailand},
    {0x042A, QLocale::Vietnamese, QLocale::Vietnam},
};
constexpr LocaleUtil::LocaleId kFallbackLocale = 0x0409;

bool IsKnown(LocaleUtil::LocaleId id) {
  for (const KnownLocale& known : kKnownLocales)
    if (known.id == id) return true;
  return false;
}

// The user's locale as an identifier: the known one of the same language and territory,
// else the first of the same language, else English (United States).
LocaleUtil::LocaleId UserLocale() {
  const QLocale system = QLocale::system();
  LocaleUtil::LocaleId sameLanguage = 0;
  for (const KnownLocale& known : kKnownLocales) {
    if (known.language != system.language()) continue;
    if (known.territory == system.territory()) return known.id;
    if (!sameLanguage) sameLanguage = known.id;
  }
  return sameLanguage ? sameLanguage : kFallbackLocale;
}

std::atomic<LocaleUtil::LocaleId> g_appLocale{0};
thread_local LocaleUtil::LocaleId t_threadLocale = 0;  // 0: not set on this thread

}  // namespace

namespace LocaleUtil {

bool SetAppLocale(LocaleId locale) {
  g_appLocale = locale;
  return IsKnown(locale);
}

LocaleId GetAppLocale() { return g_appLocale; }

LocaleId GetThreadLocaleId() { return t_threadLocale ? t_threadLocale : UserLocale(); }

bool SetThreadLocaleId(LocaleId locale) {
  if (!IsKnown(locale)) return false;
  t_threadLocale = locale;
  return true;
}

}  // namespace LocaleUtil
