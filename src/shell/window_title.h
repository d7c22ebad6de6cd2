// Window titles exactly as the program gives them.
#pragma once

#include <QString>

class QWidget;

// Sets the window's title. An empty title stays empty: Qt's X11 platform would name the window
// after the application instead.
void ShowTitle(QWidget* window, const QString& title);
