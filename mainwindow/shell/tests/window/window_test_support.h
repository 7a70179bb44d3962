// Small helpers of the main-window tests: pictures written to a folder and events fired to
// every sink registered with the core object.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include "interfaces/extension.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

namespace window_test {

// A BMP file of a solid colour in `folder`; returns its path.
inline QString writePicture(const QString& folder, const QString& name, int width, int height, const QColor& colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  const QString path = folder + QLatin1Char('/') + name;
  image.save(path, "BMP");
  return path;
}

// Calls `fire` with every sink registered under the event interface I; returns how many.
template <typename I, typename Fire>
int fireAll(Fire fire) {
  ComPtr<IIMExtensionPoint> point;
  ComPtr<IBaseArray> agents;
  UINT count = 0;
  if (!CsCmd::GetExtensionPoint(uuidof<I>(), point.Put()) || !point ||
      FAILED(point->GetAgents(nullptr, agents.Put())) || !agents || FAILED(agents->GetCount(&count)))
    return 0;
  int fired = 0;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IUnknown> element;
    ComPtr<IIMExtensionAgent> agent;
    ComPtr<I> sink;
    if (FAILED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), element.PutVoid())) || !element ||
        FAILED(element.As(agent)) || FAILED(agent->GetProvider(sink.Put())) || !sink)
      continue;
    fire(sink.get());
    ++fired;
  }
  return fired;
}

}  // namespace window_test
