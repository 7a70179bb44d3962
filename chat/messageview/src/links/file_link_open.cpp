// Opening the file of a file link: shown in its folder, never run.
#include <QFileInfo>

#include "interfaces/homedeck.h"
#include "links/link_actions.h"
#include "port/ui/file_open.h"
#include "richedit/rich_text.h"
#include "shared/base_data.h"
#include "shared/service_source.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

using namespace Qt::StringLiterals;

namespace {

// Takes whichever separator comes last, so "a\b/c.txt" gives "c.txt". A path that ends in a
// separator gives an empty name, which OpenFileLink takes to mean a folder.
QString FileNameOf(const QString& path) {
  const qsizetype slash = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  return slash < 0 ? path : path.mid(slash + 1);
}

// Adds a slash only where the folder has none at its end: "C:\in" and "a.txt" give "C:/in/a.txt".
QString Joined(const QString& folder, const QString& name) {
  QString path = folder;
  path.replace(u'\\', u'/');
  if (!path.endsWith(u'/')) path += u'/';
  return path + name;
}

}  // namespace

void OpenFileLink(const ServiceSource& services, const tagRichLink& link) {
  // Only links the program wrote itself open a path; those of a message are shown only.
  BOOL local = FALSE;
  // Missing data, an unreadable flag and a false flag all count as not local.
  if (!link.data || FAILED(link.data->GetBool(kRichLinkLocalFile, &local)) || !local) return;
  QString folder;
  QString select;
  (void)BaseData::GetStr(link.data.get(), u"strFileFolder", folder);
  (void)BaseData::GetStr(link.data.get(), u"strFileSelect", select);
  QString alias;
  // The whole selection string stands as the path unless SplitQNC splits off an alias.
  QString pathPart = select;
  if (QString rest; StorageBase::Misc::SplitQNC(select, alias, rest)) pathPart = rest;
  pathPart.replace(u'\\', u'/');
  const QString name = FileNameOf(pathPart);
  port::ui::FileOpener& opener = port::ui::InstalledFileOpener();
  // Two locations are in play: this one, from alias and path, serves the folder case and the
  // fallback below, while ShowInFolder gets the link's folder joined with the bare file name.
  const QString plain = richedit::PlainPath(alias + pathPart);
  bool opened = false;
  if (name.isEmpty())
    opened = opener.OpenFolder(plain);
  else
    opened = opener.ShowInFolder(richedit::PlainPath(Joined(folder, name)));
  if (opened) return;
  // Reached when the opener reported failure. isFile is false for a folder as well as for a
  // missing path, so both of those end in the message box.
  if (QFileInfo(plain).isFile()) {
    (void)opener.OpenFile(plain);
    return;
  }
  if (const ComPtr<IHomedeckMgr> main = FindService<IHomedeckMgr>(services))
    (void)main->ShowMessageBox(DOR::LoadStringW(u"IDS_SENDFILE_HINT_TITLE"_s),
                               DOR::LoadStringW(u"IDS_SENDFILE_FILE_NO_EXIST"_s), homedeck::kBoxOk, nullptr);
}
