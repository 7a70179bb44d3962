// A widget of a library built without run-time type information, as the web engine's are:
// its class has no type_info, so a dynamic_cast of it crashes.
#pragma once

class QWidget;

QWidget* MakeWidgetWithoutTypeInfo(QWidget* parent);
