/*
 * Sets a title through Qt and, where an empty one is wanted on X11, overwrites the window's name
 * properties with zero-length ones.
 */
#include "shell/window_title.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <string_view>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, std::string_view name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.data()), nullptr);
    // A failed request gives XCB_ATOM_NONE. The reply is allocated by xcb and is the caller's to
    // free.
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

void ShowTitle(QWidget* window, const QString& title) {
    window->setWindowTitle(title);
    // Without a native window there is no property to replace, and winId() below would create one.
    if (!title.isEmpty() || !window->testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        return;
    }
    xcb_connection_t* c = x11->connection();
    const auto id = xcb_window_t(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, Atom(c, "_NET_WM_NAME"),
                        Atom(c, "UTF8_STRING"), 8, 0, "");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    // xcb buffers requests; the flush sends them now.
    xcb_flush(c);
}
