// The text keys the sources read from the "platform" configuration section, found by reading
// them.
//
// A key is read where a reader is called with it: Storage's own look-ups, the windows' text
// services (`m_services->text(key)`), and functions of a file that hand a key on (listed as
// readers of that file). A literal key in the key's place is taken as it stands; any other
// expression there must sit in a function listed with the keys it can take, so that a key
// built at run time cannot pass unnoticed.
#pragma once

#include <map>
#include <span>
#include <vector>

#include "source_tree.h"

namespace shipped {

enum class ValueKind { Text, Word, Bool };

struct TextReader {
  const char16_t* file;  // null: every file
  const char16_t* name;  // the function as called ("LoadStringW", "text")
  bool member;           // called on an object ("->text(", ".text(")
  int keyArgument;       // the key's place among the arguments
  ValueKind kind;
};

// Where a key reaches a reader as a value, and the keys it can be.
struct RunTimeKeys {
  enum class From {
    Caller,      // a forwarder: its callers' keys are read where they call it
    Table,       // the literals of a table or function of the sources
    Numbered,    // prefix + 0 .. last
    Listed,      // the keys given
    Deployment,  // an installation's own settings (server addresses), not shipped
    NotAText,    // not a configuration text at all (a byte writer's text field)
  };
  const char16_t* file;
  const char16_t* function;
  From from;
  const char16_t* source = nullptr;  // Table: "file:name" (the file of the site when no file is given);
                                     // Numbered: the prefix; Listed: keys separated by ','
  int last = 0;                      // Numbered: the highest number
};

struct TextKeyScan {
  std::map<QString, ValueKind> keys;  // key -> what it must hold
  std::vector<Unexplained> unexplained;
  std::vector<const RunTimeKeys*> unused;  // listed, but no site of theirs was found
};

TextKeyScan ScanTextKeys(const std::vector<SourceFile>& files, std::span<const TextReader> readers,
                         std::span<const RunTimeKeys> runTimeKeys);

}  // namespace shipped
