/*
 * Numbers outgoing packets and recognises repeated incoming ones, for two kinds of key. Each
 * manager keeps a map of the last number sent per key and a store of received keys.
 */
#include "network/seq_manager.h"

#include "port/messages.h"
#include "shared/misc_util.h"

namespace {

// The first sequence of a new key: a 15-bit number from the module's generator, which all
// sequence managers of the module share.
WORD DrawFirstSequence() { return WORD(MiscUtil::MakeUniqueId()); }

// A known key counts up by one and wraps through the cast: 65535 + 1 becomes 0.
template <typename Map, typename Key>
WORD NextSequence(Map& sent, const Key& key) {
  auto it = sent.find(key);
  if (it == sent.end()) return sent[key] = DrawFirstSequence();
  return it->second = WORD(it->second + 1);
}

}  // namespace

WORD CCcSeqManager::GetNextSendSeq(DWORD uin, WORD cmd) { return NextSequence(m_sent, SendKey{uin, cmd}); }

int CCcSeqManager::IsCmdSeqRecved(DWORD uin, WORD cmd, WORD seq) {
  return IsCmdSeqRecvedAt(uin, cmd, seq, GetTickCount());
}

int CCcSeqManager::IsCmdSeqRecvedAt(DWORD uin, WORD cmd, WORD seq, DWORD now) {
  return m_received.SeenOrRecord(RecvKey{uin, cmd, seq}, now) ? 1 : 0;
}

CCsSeqManager::~CCsSeqManager() = default;

WORD CCsSeqManager::GetNextSendSeq(WORD cmd) { return NextSequence(m_sent, cmd); }

int CCsSeqManager::IsCmdSeqRecved(WORD cmd, WORD subCmd, WORD seq) {
  return IsCmdSeqRecvedAt(cmd, subCmd, seq, GetTickCount());
}

// Shares its records with sub-command 0 of the same command.
int CCsSeqManager::IsCmdSeqRecved(WORD cmd, WORD seq) { return IsCmdSeqRecved(cmd, 0, seq); }

int CCsSeqManager::IsCmdSeqRecvedFrom(DWORD sender, WORD cmd, WORD subCmd, WORD seq) {
  return IsCmdSeqRecvedAt(cmd, subCmd, seq, GetTickCount(), sender);
}

int CCsSeqManager::IsCmdSeqRecvedAt(WORD cmd, WORD subCmd, WORD seq, DWORD now, DWORD sender) {
  // Asking also records: the first call for a key gives 0, and a repeat still remembered gives 1.
  return m_received.SeenOrRecord(RecvKey{cmd, subCmd, seq, sender}, now) ? 1 : 0;
}
