#pragma once
// Connects a control's signal to a window's event handler through the error guard, so an error the handler
// raises reaches the standard error box and never unwinds through Qt.

#include "store/Boxes.h"

#include <QObject>

#include <functional>

template <class Sender, class Signal, class Window, class Handler>
QMetaObject::Connection Wire(Sender* sender, Signal signal, Window* window, Handler handler) {
    return QObject::connect(sender, signal, window,
                            [window, handler] { Guarded([&] { std::invoke(handler, window); }); });
}
