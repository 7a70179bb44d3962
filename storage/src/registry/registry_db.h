// The rows of the "registry" table: one packed data object per domain name.
#pragma once

#include <QString>

struct IBaseData;
class CppSQLite3DB;

namespace RegistryDb {

inline constexpr char kTable[] = "registry";

// Opens the database file and makes sure the table exists; false with the reason logged.
bool CheckDBFile(CppSQLite3DB& db, const QString& path, const char* table);
// Reads the domain's row into `data`; true also when there is no file or no row yet.
bool LoadDomain(const QString& path, const QString& name, IBaseData* data);
// Replaces the domain's row with the packed object.
bool SaveDomain(const QString& path, const QString& name, IBaseData* data);

}  // namespace RegistryDb
