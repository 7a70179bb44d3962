/*
 * Decides which connectors a long connection may try and stores them in its configuration.
 * WriteConnectorLists reads the application's choices, ConnectorRows picks one of four fixed
 * tables and filters it through Kept, and MakeEntries turns the remaining rows into the array that
 * is stored. This happens twice, for connecting and for switching, with the same choice.
 */
#include "connection/connector_lists.h"

#include <span>

#include "interfaces/long_connection_config.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

namespace peerway {

namespace {

using namespace LongCnnConnectorType;

// Columns are type, priority and delay. When connecting, kWanTcp comes one priority after the
// other direct types; in the switch table it shares priority 1 with them.
constexpr ConnectorRow kUdpFirstCreational[] = {{kLanUdp, 1, 0},
                                                {kLanTcp, 1, 0},
                                                {kWanUdp, 1, 0},
                                                {kWanTcp, 2, 0},
                                                {kRelayUdp, 3, kOnDemandDelay},
                                                {kRelayTcp, 4, kOnDemandDelay}};
constexpr ConnectorRow kUdpFirstSwitch[] = {{kLanUdp, 1, 0},
                                            {kLanTcp, 1, 0},
                                            {kWanUdp, 1, 0},
                                            {kWanTcp, 1, 0},
                                            {kRelayUdp, 2, kOnDemandDelay},
                                            {kRelayTcp, 3, kOnDemandDelay}};
// The TCP-first tables have no kRelayUdp row, so a choice of relay and UDP leaves nothing of them.
constexpr ConnectorRow kTcpFirstCreational[] = {
    {kLanTcp, 1, 0}, {kWanTcp, 1, 0}, {kLanUdp, 2, 0}, {kWanUdp, 2, 0}, {kRelayTcp, 3, kOnDemandDelay}};
constexpr ConnectorRow kTcpFirstSwitch[] = {
    {kLanTcp, 1, 0}, {kWanTcp, 1, 0}, {kLanUdp, 1, 0}, {kWanUdp, 1, 0}, {kRelayTcp, 2, kOnDemandDelay}};

constexpr BYTE kDirectOnly = 1;
constexpr BYTE kRelayOnly = 2;
constexpr WORD kTcpOnly = 1;

// Relies on the numbering of the types: even is TCP, odd is UDP. With channelRestriction 2 and
// protocolRestriction 1, kRelayTcp (8) stays, while kRelayUdp (7) falls to the protocol test and
// kLanTcp to the channel test.
bool Kept(WORD type, const ConnectorChoice& choice) {
  const bool tcp = type % 2 == 0;
  if (choice.protocolRestriction == kTcpOnly && !tcp) return false;
  if (choice.protocolRestriction != 0 && choice.protocolRestriction != kTcpOnly && tcp) return false;
  const bool direct = type >= kLanUdp && type <= kWanTcp;
  const bool relay = type == kRelayUdp || type == kRelayTcp;
  if (choice.channelRestriction == kDirectOnly && !direct) return false;
  if (choice.channelRestriction != 0 && choice.channelRestriction != kDirectOnly && !relay) return false;
  return true;
}

// A new array of connector entries, or null.
ComPtr<IBaseArray> MakeEntries(const std::vector<ConnectorRow>& rows, bool logRows) {
  ComPtr<IBaseArray> entries;
  if (!BaseData::CreateArray(entries.Put())) return {};
  for (const ConnectorRow& row : rows) {
    ComPtr<IBaseData> entry;
    // The array makes the entry itself and holds it, so the fields set below need no separate step
    // to add them.
    if (FAILED(entries->CreateData(entry.Put())) || !entry) return {};
    entry->SetWord(LongCnnKey::kEntryType, row.type);
    entry->SetInt(LongCnnKey::kEntryPriority, row.priority);
    entry->SetDword(LongCnnKey::kEntryDelay, row.delay);
    entry->SetBool(LongCnnKey::kEntryNeedBackup, FALSE);
    if (logRows)
      ModuleLog::Write(u"-", 0, u"--", 2, u"CLongConnection",
                       u"Start wCnnId[%d] nPriority[%d] dwDelay[0x%08x] bNeedBackup[%d]", int(row.type), row.priority,
                       row.delay, 0);
  }
  return entries;
}

}  // namespace

// Keeps the table's order. The result may be empty, and MakeEntries then gives an empty array, not
// null.
std::vector<ConnectorRow> ConnectorRows(ConnectorTable table, const ConnectorChoice& choice) {
  std::span<const ConnectorRow> all;
  if (table == ConnectorTable::kCreational)
    all = choice.tcpFirst ? std::span<const ConnectorRow>(kTcpFirstCreational) : kUdpFirstCreational;
  else
    all = choice.tcpFirst ? std::span<const ConnectorRow>(kTcpFirstSwitch) : kUdpFirstSwitch;
  std::vector<ConnectorRow> kept;
  for (const ConnectorRow& row : all)
    if (Kept(row.type, choice)) kept.push_back(row);
  return kept;
}

bool WriteConnectorLists(ILongConnectionConfig* config, bool quickRelay) {
  if (!config) return false;
  ConnectorChoice choice;
  // 0 is the value that asks for TCP first, so the start value must be a different one.
  BYTE preferred = 0xFF;
  choice.tcpFirst = SUCCEEDED(config->GetPreferredProtocolType(&preferred)) && preferred == 0;
  (void)config->GetRestrictedChannelType(&choice.channelRestriction);
  DWORD protocol = 0;
  (void)config->GetRestrictedNetworkProtocol(&protocol);
  choice.protocolRestriction = WORD(protocol);
  // Quick relay overrides a missing channel restriction but not a wish for direct connectors. The
  // protocol restriction still applies to the relay rows that remain.
  if (quickRelay && choice.channelRestriction != kDirectOnly) choice.channelRestriction = kRelayOnly;

  (void)config->SetBackupChannelLimit(1);
  (void)config->SetHandShaked(FALSE);
  const ComPtr<IBaseArray> creational = MakeEntries(ConnectorRows(ConnectorTable::kCreational, choice), true);
  // A failure here returns before the switch list is made, so that list then stays as it was.
  if (!creational || FAILED(config->SetCreationalConfig(creational.get()))) return false;
  const ComPtr<IBaseArray> switching = MakeEntries(ConnectorRows(ConnectorTable::kSwitch, choice), false);
  return switching && SUCCEEDED(config->SetSwitchConfig(switching.get()));
}

}  // namespace peerway
