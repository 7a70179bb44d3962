// The connector lists: the four tables, their filters by the application's restrictions, and
// what lands in the configuration.
#include <gtest/gtest.h>

#include "connection/connector_lists.h"
#include "interfaces/long_connection_config.h"
#include "long_connection_config.h"
#include "shared/base_data.h"

namespace {

using peerway::ConnectorChoice;
using peerway::ConnectorRow;
using peerway::ConnectorRows;
using peerway::ConnectorTable;
using peerway::kOnDemandDelay;

// Each case compares whole rows in order, so a lost row, a changed order or a changed number in
// any of them fails. The cases also fix that filtering only removes rows and renumbers nothing:
// with relay and TCP the one row left is still {8, 4, kOnDemandDelay}.
TEST(ConnectorLists, TablesFilteredByTheApplicationsRestrictions) {
  struct Case {
    const char* name;
    // In the order of the initializers: whether TCP goes first, the channel restriction (0 none, 1
    // direct, any other value relay) and the protocol restriction (0 none, 1 TCP, any other value
    // UDP).
    ConnectorChoice choice;
    ConnectorTable table;
    std::vector<ConnectorRow> rows;
  };
  const Case cases[] = {
      {"UDP first",
       {},
       ConnectorTable::kCreational,
       {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 2, 0}, {7, 3, kOnDemandDelay}, {8, 4, kOnDemandDelay}}},
      {"UDP first, switching",
       {},
       ConnectorTable::kSwitch,
       {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {7, 2, kOnDemandDelay}, {8, 3, kOnDemandDelay}}},
      {"TCP first",
       {true, 0, 0},
       ConnectorTable::kCreational,
       {{2, 1, 0}, {4, 1, 0}, {1, 2, 0}, {3, 2, 0}, {8, 3, kOnDemandDelay}}},
      {"TCP first, switching",
       {true, 0, 0},
       ConnectorTable::kSwitch,
       {{2, 1, 0}, {4, 1, 0}, {1, 1, 0}, {3, 1, 0}, {8, 2, kOnDemandDelay}}},
      {"TCP first, TCP only",
       {true, 0, 1},
       ConnectorTable::kCreational,
       {{2, 1, 0}, {4, 1, 0}, {8, 3, kOnDemandDelay}}},
      {"UDP only (any protocol value but 1)",
       {false, 0, 9},
       ConnectorTable::kCreational,
       {{1, 1, 0}, {3, 1, 0}, {7, 3, kOnDemandDelay}}},
      {"direct only", {false, 1, 0}, ConnectorTable::kSwitch, {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}}},
      {"relay only (any channel value but 1)",
       {false, 5, 0},
       ConnectorTable::kCreational,
       {{7, 3, kOnDemandDelay}, {8, 4, kOnDemandDelay}}},
      {"relay and TCP", {false, 2, 1}, ConnectorTable::kCreational, {{8, 4, kOnDemandDelay}}},
      {"direct and UDP", {true, 1, 2}, ConnectorTable::kCreational, {{1, 2, 0}, {3, 2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The trace above names the case, as a failure here would otherwise show only the rows.
    EXPECT_EQ(ConnectorRows(c.table, c.choice), c.rows);
  }
}

class ConnectorListConfig : public ::testing::Test {
 protected:
  // Reads one list back from the configuration's data and returns its entry types in stored order.
  // A list that was not written gives an empty vector, so the callers compare with the full
  // expected list.
  std::vector<WORD> Written(LPCWSTR key) {
    ComPtr<IBaseArray> entries;
    std::vector<WORD> types;
    if (FAILED(data->GetArray(key, entries.Put())) || !entries) return types;
    UINT count = 0;
    (void)entries->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> entry;
      WORD type = 0;
      // Starts as TRUE so that the FALSE expected below can only come from the entry itself.
      BOOL backup = TRUE;
      (void)entries->GetData(i, entry.Put());
      (void)entry->GetWord(LongCnnKey::kEntryType, &type);
      EXPECT_EQ(entry->GetBool(LongCnnKey::kEntryNeedBackup, &backup), S_OK);
      EXPECT_FALSE(backup);
      types.push_back(type);
    }
    return types;
  }

  // Must stay declared before data, whose initializer calls it; members are initialized in the
  // order of their declaration.
  ComPtr<CLongConnectionConfig> config = CLongConnectionConfig::Make();
  ComPtr<IBaseData> data = [this] {
    ComPtr<IBaseData> held;
    (void)config->GetData(held.Put());
    return held;
  }();
};

TEST_F(ConnectorListConfig, WritesBothListsWithTheSessionDefaults) {
  ASSERT_TRUE(peerway::WriteConnectorLists(config.get(), false));
  // With nothing set by the application both tables come out UDP first and unfiltered. They differ
  // in the numbers of their rows, not in the types checked here.
  EXPECT_EQ(Written(LongCnnKey::kCreationalConfig), (std::vector<WORD>{1, 2, 3, 4, 7, 8}));
  EXPECT_EQ(Written(LongCnnKey::kSwitchConfig), (std::vector<WORD>{1, 2, 3, 4, 7, 8}));
  DWORD limit = 0;
  BOOL handShaked = TRUE;
  EXPECT_EQ(config->GetBackupChannelLimit(&limit), S_OK);
  EXPECT_EQ(limit, 1u);
  EXPECT_EQ(config->GetHandShaked(&handShaked), S_OK);
  EXPECT_FALSE(handShaked);
}

TEST_F(ConnectorListConfig, ReadsTheApplicationsChoicesAndQuickRelayYieldsToDirectOnly) {
  config->SetPreferredProtocolType(0);
  config->SetRestrictedNetworkProtocol(1);
  ASSERT_TRUE(peerway::WriteConnectorLists(config.get(), false));
  // Protocol restriction 1 keeps the TCP connectors, so 1, 3 and 7 drop out.
  EXPECT_EQ(Written(LongCnnKey::kCreationalConfig), (std::vector<WORD>{2, 4, 8}));

  ASSERT_TRUE(peerway::WriteConnectorLists(config.get(), true));
  // The quick relay flag acts as a relay-only restriction on top of the TCP one, leaving 8. The
  // list holds that entry alone, so a second write replaces the first instead of adding to it.
  EXPECT_EQ(Written(LongCnnKey::kCreationalConfig), (std::vector<WORD>{8}));
  // The relay-only treatment is not written back.
  BYTE restriction = 0xEE;
  EXPECT_FALSE(SUCCEEDED(config->GetRestrictedChannelType(&restriction)));

  // Channel restriction 1 means direct only and wins over the quick relay flag: 2 and 4 return and
  // the relay entry 8 goes.
  config->SetRestrictedChannelType(1);
  ASSERT_TRUE(peerway::WriteConnectorLists(config.get(), true));
  EXPECT_EQ(Written(LongCnnKey::kCreationalConfig), (std::vector<WORD>{2, 4}));
}

}  // namespace
