// The sinks of an event, collected from its extension point.
#include "common/vec_sink.h"
#include "core_fixture.h"

namespace {

// The destructor is private, so an instance cannot live on the stack or be deleted directly; it is
// created through Make and ends with its last reference.
class Labelled : public ComObject<Labelled, SingleThreadCount, ITestLabel> {
 public:
  explicit Labelled(QString label) : m_label(std::move(label)) {}
  QString Label() override { return m_label; }

 private:
  QString m_label;

 private:
  ~Labelled() = default;
};

// Answers ITestSecond but not ITestLabel, so it can be registered at the label's extension point
// without being a sink of that event.
class Unlabelled : public ComObject<Unlabelled, SingleThreadCount, ITestSecond> {
 public:
  QString SecondLabel() override { return u"second"_s; }

 private:
  ~Unlabelled() = default;
};

// The objects are created in the opposite order to their registration, so the expected list cannot
// come from creation order. The provider registered between them is accepted by the platform and
// left out by the collection.
TEST_F(CoreFixture, SinksAreTheProvidersAnsweringTheEventInRegistrationOrder) {
  EXPECT_TRUE(CVecSink<ITestLabel>().empty());  // no core object yet
  startCore({});
  const auto second = Labelled::Make(u"second"_s);
  const auto first = Labelled::Make(u"first"_s);
  const auto other = Unlabelled::Make();
  auto platform = core();
  ASSERT_EQ(platform->RegisterExtension(uuidof<ITestLabel>(), GUID_NULL, nullptr, first.get()), S_OK);
  ASSERT_EQ(platform->RegisterExtension(uuidof<ITestLabel>(), GUID_NULL, nullptr, other.get()), S_OK);
  ASSERT_EQ(platform->RegisterExtension(uuidof<ITestLabel>(), GUID_NULL, nullptr, second.get()), S_OK);

  QStringList labels;
  for (ITestLabel* sink : CVecSink<ITestLabel>()) labels << sink->Label();
  EXPECT_EQ(labels, (QStringList{u"first"_s, u"second"_s}));
  EXPECT_TRUE(CVecSink<ITestSecond>().empty());  // nothing registered at that point

  ASSERT_EQ(platform->UnregisterExtensionByProvider(uuidof<ITestLabel>(), first.get()), S_OK);
  // Collected anew after the removal, so it holds the one remaining label provider.
  const CVecSink<ITestLabel> after;
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]->Label(), u"second"_s);
}

}  // namespace
