// A file in a view: its icon, name and size.
#pragma once

#include <QIcon>
#include <QString>

#include "objects/rich_object_base.h"

class CRichFileLink final : public ComObject<CRichFileLink, SingleThreadCount, CRichOleObjBase, IRichFileLink> {
 public:
  CRichFileLink();

  HRESULT Draw(QPainter* painter, const RECT* bounds) override;
  HRESULT DoVerb(LONG verb) override;

  HRESULT SetFile(BSTR path) override;
  HRESULT GetFile(BSTR* path) override;

  QString SizeText() const { return m_sizeText; }

 private:
  ~CRichFileLink() override = default;

  QString m_path;
  QString m_name;
  qint64 m_size = 0;
  QString m_sizeText;
  QIcon m_icon;
  LONG m_naturalWidth = 32;
  LONG m_naturalHeight = 32;
};

// The shell's kilobyte form of a size: whole kilobytes rounded up, grouped by thousands.
ZV_TEST_API QString FormatKBSize(qint64 bytes);
// The width of a file link for its two texts.
ZV_TEST_API LONG FileLinkWidth(int nameWidth, int sizeWidth);
