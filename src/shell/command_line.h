// What the viewer's command line asks for.
#pragma once

class Host;
class TKelvaneForm;

// `kelvane SKIN_FOLDER` or `kelvane PACKAGE` opens that folder or package, as one dropped on
// the window does, and `kelvane --last` the skin opened last (Tools > Recent skins); a name that is
// neither is shown as such. `argc` and `argv` are the command line as QApplication left it, its own
// options taken out. The folder's name is used as the bytes given, never through Unicode: a folder
// made on Windows may be named in Shift-JIS, which is not valid UTF-8.
void OpenCommandLineFolder(TKelvaneForm& form, Host& host, int argc, char** argv);
