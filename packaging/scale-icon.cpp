// scale-icon <in.png> <out.png> <size>: draws the window icon larger for the desktop's menus,
// each pixel a square block (the 16-colour artwork stays sharp; no smoothing).
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: scale-icon <in.png> <out.png> <size>\n");
        return 2;
    }
    const QImage in(QString::fromLocal8Bit(argv[1]));
    const int size = std::atoi(argv[3]);
    if (in.isNull() || size <= 0 || size % in.width() != 0 || in.width() != in.height())
    {
        std::fprintf(stderr, "scale-icon: %s is not a square PNG that scales to %s pixels\n",
                     argv[1], argv[3]);
        return 1;
    }
    const QImage out = in.convertToFormat(QImage::Format_ARGB32)
                           .scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!out.save(QString::fromLocal8Bit(argv[2]), "PNG"))
    {
        std::fprintf(stderr, "scale-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
