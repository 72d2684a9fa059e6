// The application the window's tests run in.
#pragma once

#include <QApplication>
#include <QFont>

namespace updater
{

// Qt's offscreen platform unless the environment asks for another, the tests' font, the
// program's name, and no quitting when a window closes (each test makes and closes its own).
class WindowTestApplication : public QApplication
{
public:
    WindowTestApplication(int& argc, char** argv) : QApplication(OffscreenUnlessAsked(argc), argv)
    {
#ifdef _WIN32
        // On Windows, Qt's offscreen platform reads its fonts from one folder (the build
        // machine's DejaVu fonts, see cmake/wine-run) and asks for "Sans Serif", a name only
        // fontconfig resolves: without this it takes the folder's first family (DejaVu Math TeX
        // Gyre) and the window's layout would be checked in another font than on Linux.
        QFont::insertSubstitution("Sans Serif", "DejaVu Sans");
#endif
        setApplicationName("Updater");
        setQuitOnLastWindowClosed(false);
    }

private:
    // Runs before QApplication is made, which reads the platform's name.
    static int& OffscreenUnlessAsked(int& argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
};

} // namespace updater
