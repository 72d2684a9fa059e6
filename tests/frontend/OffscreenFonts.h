// The window's tests measure text in the font the Linux tests get: DejaVu Sans.
#pragma once

#include <QFont>

namespace updater
{

// On Windows, Qt's offscreen platform reads its fonts from one folder (the build machine's DejaVu
// fonts, see cmake/wine-run) and asks for "Sans Serif", a name only fontconfig resolves: without
// this it takes the folder's first family (DejaVu Math TeX Gyre) and the window's layout would
// be checked in another font than on Linux. Called once the application is made.
inline void UseTheTestFont()
{
#ifdef _WIN32
    QFont::insertSubstitution("Sans Serif", "DejaVu Sans");
#endif
}

} // namespace updater
