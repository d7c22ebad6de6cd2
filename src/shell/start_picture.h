// The start picture: the program's art with what the program is and how to begin written on it
// in the tools' language, the way to the Open command in the menus' own captions.
#pragma once

#include "present/tool_texts.h"

#include <QImage>
#include <QString>

// `art` with the texts on it, in view pixels; a null picture without art.
QImage StartPicture(const QImage& art, ToolLanguage language, const QString& menuPath);

// A menu caption as a person reads it: without its mnemonic ("&File", "ファイル(&F)" read "File",
// "ファイル").
QString PlainCaption(const QString& caption);
