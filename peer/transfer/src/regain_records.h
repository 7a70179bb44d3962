// What an interrupted receive needs to go on later: per peer and file identity, the partly
// written temporary file and the name the finished file is to get. The records live in
// "UserDataMisc:regain.db", the packed form of one data array. Every instance of one signed-in
// account works on the same list, so a receiver and its tools see each other's changes and a
// save never drops a record another one added. Main thread only.
#pragma once

#include <deque>
#include <memory>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"
#include "shared/buffer.h"

struct tagRegainRecord {
  DWORD targetUin = 0;  // the peer that sends the file
  CBuffer identity;     // the file identity: content digest, then name digest
  QString finalName;    // a file name, not a path
  QString resumeName;   // the temporary file, usually an aliased path
};

class ZV_TEST_API CRegainRecords {
 public:
  static constexpr DWORD kIdentitySize = 32;
  static constexpr qsizetype kMaxNameLength = 512;  // UTF-16 code units
  // Adding to a list that holds more than this drops its oldest record first.
  static constexpr std::size_t kKeptBeforeAdding = 100;

  CRegainRecords();
  ~CRegainRecords();
  CRegainRecords(const CRegainRecords&) = delete;
  CRegainRecords& operator=(const CRegainRecords&) = delete;

  // The record of this peer and identity: both names are given out when there is one; true
  // only when its temporary file exists too, with that file's length. A file of 4 GiB or
  // more cannot be given a 32-bit length and answers false.
  [[nodiscard]] bool Find(DWORD targetUin, const CBuffer& identity, QString& finalName, QString& resumeName,
                          DWORD& length);
  // Records (or updates) the names of this peer and identity. A new resume name is made
  // unique among the records and the existing files by a number after it ("x.tmp1"), and
  // handed back. False, with nothing stored, for an identity not of 32 bytes or a name over
  // 512 code units. Nothing is saved.
  [[nodiscard]] bool Add(DWORD targetUin, const CBuffer& identity, const QString& finalName, QString& resumeName);
  // Removes the record of this peer and identity; false when there is none. Nothing is saved.
  [[nodiscard]] bool Remove(DWORD targetUin, const CBuffer& identity);
  // Replaces the file with the whole list, an empty one too; the old file stays whole when
  // writing fails. True without writing when no instance has read the list yet.
  [[nodiscard]] bool Save();

 private:
  struct Store;
  static std::shared_ptr<Store> SharedStore(const QString& file);
  // The signed-in account's list, as it is.
  Store& Bound();
  // The same list, read from the file on its first use.
  Store& CurrentStore();

  std::shared_ptr<Store> m_store;
};
