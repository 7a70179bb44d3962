/*
 * Checks in what order routed data reaches its receivers and when the caller's call-back hears the
 * end. SetUp starts a core whose route centre is a configured service; the tests then register
 * receivers as run-time extensions whose configuration gives route, level and type filters.
 * Receivers and call-backs append "name@route" to one shared log, so its order is the order of the
 * calls. Route begins a chain, a failing answer moves it on by itself, and an accepting one holds
 * it until Next or Cancel.
 */
#include "core_fixture.h"
#include "interfaces/data_route.h"
#include "shared/base_data.h"

namespace {

// A receiver that records each offer in a shared log and answers with `result`; `onOffer`
// may act on the route centre from inside the call.
class Receiver : public ComObject<Receiver, SingleThreadCount, IIMDataRouteReceiver> {
 public:
  Receiver(QString name, QStringList* log, HRESULT result) : m_name(std::move(name)), m_log(log), m_result(result) {}
  HRESULT OnRouteData(LPCWSTR route, IBaseData*, IUnknown*) override {
    *m_log << m_name + u'@' + QString::fromUtf16(route);
    // Runs after the log entry, so offers made from inside the call are logged after this
    // receiver's own.
    if (onOffer) onOffer();
    return m_result;
  }
  std::function<void()> onOffer;

 private:
  QString m_name;
  QStringList* m_log;
  HRESULT m_result;

 private:
  ~Receiver() = default;
};

// Offers a label but not the receiver interface, so it can be registered as a provider and still
// cannot be offered data.
class NotAReceiver : public ComObject<NotAReceiver, SingleThreadCount, ITestLabel> {
 public:
  QString Label() override { return u"none"_s; }

 private:
  ~NotAReceiver() = default;
};

class DataRouteTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    // The route centre is a component of Common itself.
    writeCoreConfig(u"route.xml"_s,
                    u"<components path=\"%1\"><component clsname=\"CIMDataRouteCenter\" clsid=\"%2\" "
                    "dllname=\"libCommon.so\"/></components><services>%3</services>"_s.arg(
                        moduleFolder(), CLSID_DataRouteCenter.ToString(),
                        service(uuidof<IIMDataRouteCenter>(), u"CIMDataRouteCenter"_s)));
    startCore({u"route.xml"_s});
    // Needs the started core: the configuration above lists the route centre under the id of its
    // interface.
    ASSERT_EQ(core()->GetService(m_routes.Put()), S_OK);
  }

  // Registers a receiver with the configuration fields given as name=value pairs.
  ComPtr<Receiver> addReceiver(const QString& name, HRESULT result, const QStringList& config) {
    auto receiver = Receiver::Make(name, &log, result);
    registerProvider(receiver.get(), config);
    return receiver;
  }
  // Returns void because ASSERT macros need it; a failed assertion leaves this helper, not the
  // calling test.
  void registerProvider(IUnknown* provider, const QStringList& config) {
    ComPtr<IBaseData> data;
    ASSERT_TRUE(BaseData::CreateData(data.Put()));
    for (const QString& pair : config) {
      // Splits at the first equals sign, so "route=buddy,system" sets the field route to
      // "buddy,system".
      const qsizetype eq = pair.indexOf(u'=');
      (void)data->SetStr(BaseData::Wide(pair.left(eq)), BaseData::Wide(pair.mid(eq + 1)));
    }
    // Receivers are registered without an id, so many can share the extension point without
    // clashing.
    ASSERT_EQ(core()->RegisterExtension(uuidof<IIMDataRouteReceiver>(), GUID_NULL, data.get(), provider), S_OK);
  }

  static ComPtr<IBaseData> item(const QString& subtype) {
    ComPtr<IBaseData> data;
    EXPECT_TRUE(BaseData::CreateData(data.Put()));
    (void)data->SetStr(u"maintype", u"system");
    (void)data->SetStr(u"subtype", BaseData::Wide(subtype));
    return data;
  }

  // Receivers keep a plain pointer to this list, so none may be called once the fixture is gone.
  QStringList log;
  ComPtr<IIMDataRouteCenter> m_routes;
};

TEST_F(DataRouteTest, FailingReceiversArePassedOverByLevelAndTheEndIsHeardOnce) {
  // Registered out of level order, so the expected log can only come from sorting: 3.5, then
  // "2abc" counting as 2, then 1.
  addReceiver(u"one"_s, E_FAIL, {u"route=system"_s, u"level=1"_s});
  addReceiver(u"three"_s, E_FAIL, {u"route=buddy,system"_s, u"level=3.5"_s, u"subtype=imsysmsg,notice"_s});
  addReceiver(u"two"_s, E_FAIL, {u"route=system"_s, u"level=2abc"_s, u"maintype=system"_s});
  // Without a level a receiver is not offered the data, even though its route matches.
  addReceiver(u"no level"_s, E_FAIL, {u"route=system"_s});
  addReceiver(u"other route"_s, E_FAIL, {u"route=System"_s, u"level=9"_s});
  addReceiver(u"other subtype"_s, E_FAIL, {u"route=system"_s, u"level=9"_s, u"subtype=imsysmsg"_s});
  addReceiver(u"comma is no value"_s, E_FAIL, {u"route=system"_s, u"level=9"_s, u"subtype=a,b"_s});
  auto done = Receiver::Make(u"done"_s, &log, S_OK);

  auto data = item(u"notice"_s);
  EXPECT_EQ(m_routes->Route(u"system", data.get(), nullptr, done.get()), S_OK);
  EXPECT_EQ(log, QStringList({u"three@system"_s, u"two@system"_s, u"one@system"_s, u"done@system"_s}));
  EXPECT_EQ(m_routes->Next(u"system", data.get(), nullptr), E_FAIL);  // nothing pending any more

  log.clear();
  // The filter "a,b" is a list of two values, so even an item whose subtype is literally "a,b"
  // does not match it.
  auto commaData = item(u"a,b"_s);
  EXPECT_EQ(m_routes->Route(u"system", commaData.get(), nullptr, nullptr), S_OK);
  EXPECT_FALSE(log.contains(u"comma is no value@system"_s));
}

TEST_F(DataRouteTest, AcceptingReceiverHoldsTheChainUntilNextOrCancel) {
  addReceiver(u"high"_s, S_OK, {u"route=group"_s, u"level=10"_s});
  auto low = addReceiver(u"low"_s, S_OK, {u"route=group"_s, u"level=5"_s});
  auto done = Receiver::Make(u"done"_s, &log, S_OK);
  auto data = item(u"x"_s);

  EXPECT_EQ(m_routes->Cancel(u"group", data.get(), nullptr), E_FAIL);
  EXPECT_EQ(m_routes->Route(u"group", data.get(), nullptr, done.get()), S_OK);
  // The receiver at level 10 accepted, so neither the one at level 5 nor the call-back has been
  // called yet.
  EXPECT_EQ(log, QStringList({u"high@group"_s}));
  EXPECT_EQ(m_routes->Next(u"Group", data.get(), nullptr), E_FAIL);  // routes differ by case

  // The lower receiver passes the data on from inside its own call.
  low->onOffer = [&] { EXPECT_EQ(m_routes->Next(u"group", data.get(), nullptr), S_OK); };
  // This call offers the data to the lower receiver, whose nested Next finds nobody left and ends
  // the chain. The acceptance it returns afterwards must not hold the finished chain, and the
  // call-back is heard once.
  EXPECT_EQ(m_routes->Next(u"group", data.get(), nullptr), S_OK);
  EXPECT_EQ(log, QStringList({u"high@group"_s, u"low@group"_s, u"done@group"_s}));

  log.clear();
  low->onOffer = nullptr;
  EXPECT_EQ(m_routes->Route(u"group", data.get(), nullptr, done.get()), S_OK);
  // Cancel skips the lower receiver and goes straight to the call-back; a second Cancel finds
  // nothing pending.
  EXPECT_EQ(m_routes->Cancel(u"group", data.get(), nullptr), S_OK);
  EXPECT_EQ(m_routes->Cancel(u"group", data.get(), nullptr), E_FAIL);
  EXPECT_EQ(log, QStringList({u"high@group"_s, u"done@group"_s}));
}

TEST_F(DataRouteTest, AgentWithoutReceiverIsSkipped) {
  auto stranger = NotAReceiver::Make();
  // Level 9 puts the stranger ahead of the real receiver, so the chain has to get past it to reach
  // level 1.
  registerProvider(stranger.get(), {u"route=file"_s, u"level=9"_s});
  addReceiver(u"real"_s, E_FAIL, {u"route=file"_s, u"level=1"_s});
  auto done = Receiver::Make(u"done"_s, &log, S_OK);
  auto data = item(u"x"_s);
  EXPECT_EQ(m_routes->Route(u"file", data.get(), nullptr, done.get()), S_OK);
  EXPECT_EQ(log, QStringList({u"real@file"_s, u"done@file"_s}));
}

TEST_F(DataRouteTest, RefusedRoutesCallNothing) {
  addReceiver(u"holder"_s, S_OK, {u"route=buddy"_s, u"level=1"_s});
  auto done = Receiver::Make(u"done"_s, &log, S_OK);
  auto other = Receiver::Make(u"other"_s, &log, S_OK);
  auto data = item(u"x"_s);

  // Without a receiver for the route, or without data, the call fails and the call-back stays
  // silent.
  EXPECT_EQ(m_routes->Route(u"nobody", data.get(), nullptr, done.get()), E_FAIL);
  EXPECT_EQ(m_routes->Route(u"buddy", nullptr, nullptr, done.get()), E_FAIL);
  EXPECT_TRUE(log.isEmpty());

  ASSERT_EQ(m_routes->Route(u"buddy", data.get(), nullptr, done.get()), S_OK);
  // A second caller with its own call-back is refused rather than left waiting.
  EXPECT_EQ(m_routes->Route(u"buddy", data.get(), nullptr, other.get()), E_PENDING);
  // Without one, the current receiver is offered the data again.
  EXPECT_EQ(m_routes->Route(u"buddy", data.get(), nullptr, nullptr), S_OK);
  // Two offers come from the first and third calls; the refused one added none, and no call-back
  // was heard because the chain is still held.
  EXPECT_EQ(log, QStringList({u"holder@buddy"_s, u"holder@buddy"_s}));
}

}  // namespace
