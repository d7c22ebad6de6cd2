#include "shell/window_place.h"

#include <QWidget>
#include <QWindow>

void PlaceFrame(QWidget* window, int left, int top) {
    // The native window must exist to take a frame position; it stays hidden until shown. The
    // native window is sized first, since setting its frame position keeps its size.
    window->winId();
    // Qt compares the widget's geometry with the native window's when showing and would place the
    // client area where the two differ.
    window->move(left, top);
    QWindow* handle = window->windowHandle();
    handle->resize(window->size());
    handle->setFramePosition(QPoint(left, top));
}

QPoint FramePosition(const QWidget* window) {
    return window->windowHandle() ? window->windowHandle()->framePosition() : window->pos();
}
