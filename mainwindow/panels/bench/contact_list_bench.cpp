// The buddy panel loading and painting generated contacts (Chinese names, mixed statuses,
// several folders) beside a plain model-view list of the same names; the time per contact
// must not grow with the number of contacts.
#include <benchmark/benchmark.h>

#include <random>

#include <QCollator>
#include <QWidget>

#include "page_fixture.h"
#include "testing/login/login_fakes.h"
#include "testing/plain_list_view.h"
#include "testing/side_by_side.h"

using namespace Qt::StringLiterals;

namespace {

constexpr DWORD kFirstUin = 100000;

// Names of two or three common Chinese characters, the same for every run.
QStringList ChineseNames(int count) {
  static const QString family =
      u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈"_s;
  static const QString given = u"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉萍红娥玲芬燕彬鹏辉建国"_s;
  std::mt19937 random(7);
  QStringList names;
  for (int i = 0; i < count; ++i) {
    QString name = family.at(int(random() % family.size()));
    name += given.at(int(random() % given.size()));
    if (random() % 2) name += given.at(int(random() % given.size()));
    names.append(name);
  }
  return names;
}

// A page whose services list `contacts` contacts over `folders` folders, in mixed statuses.
struct LoadedPage {
  LoadedPage(int contacts, int folders) {
    const QStringList names = ChineseNames(contacts);
    for (int f = 1; f <= folders; ++f) fixture.state->folders[DWORD(f)] = u"分组"_s + QString::number(f);
    constexpr WORD kStatuses[] = {1, 2, 3, 0, 255};
    auto& statuses = testing_login::StatusState().status->others;
    statuses.clear();
    for (int i = 0; i < contacts; ++i) {
      const DWORD uin = kFirstUin + DWORD(i);
      fixture.addContact(DWORD(1 + i % folders), uin, names.at(i));
      statuses[uin] = kStatuses[i % 5];
    }
    page = &fixture.page();
    (void)page->Create(&fixture.main);
    page->SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, 200, 600, SWP_SHOWWINDOW);
  }
  panels_test::PageFixture fixture;
  CContactPage* page = nullptr;
};

void BM_BuddyPanelLoad(benchmark::State& state) {
  const int contacts = int(state.range(0));
  const int folders = int(state.range(1));
  const QStringList names = ChineseNames(contacts);
  std::vector<double> mine, theirs;
  for ([[maybe_unused]] auto _ : state) {
    LoadedPage loaded(contacts, folders);
    const std::size_t before = bench::HeapBytes();
    const double own = bench::Seconds([&] { (void)loaded.page->LoadFolders(&loaded.page->GetRecent()); });
    state.counters["bytes_per_contact"] = double(bench::HeapBytes() - before) / contacts;
    mine.push_back(own);
    state.SetIterationTime(own);
    theirs.push_back(bench::PlainSortedListSeconds(names, bench::ListPaint::kNone));
  }
  bench::Report(state, mine, theirs, contacts);
}
BENCHMARK(BM_BuddyPanelLoad)
    ->Args({1000, 10})
    ->Args({2000, 10})
    ->Args({5000, 10})
    ->Args({10000, 10})
    ->Args({50000, 10})
    ->Args({10000, 100})
    ->Args({10000, 500})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// One paint of the page with every folder open, scrolled to the middle of 10,000 contacts.
void BM_BuddyPanelPaint(benchmark::State& state) {
  LoadedPage loaded(10000, 10);
  CContactPage& page = *loaded.page;
  (void)page.LoadFolders(&page.GetRecent());
  for (tagListFolder& row : page.m_folders) row.collapsed = 0;
  page.LayoutRows();
  (void)page.Widget()->grab();
  page.m_scrollOffset = page.m_contentHeight / 2;
  bench::Alone(state, [&] { benchmark::DoNotOptimize(page.Widget()->grab()); });
}
BENCHMARK(BM_BuddyPanelPaint)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
