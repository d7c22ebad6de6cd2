// The baseline of the whole-process load: the least a Qt program does to load the same pictures,
// decoding every BMP named on its command line with QImageReader and keeping every picture until
// it ends, as a viewer must. It needs no application object. Exits 1 when a file does not decode.
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    std::vector<QImage> pictures;
    pictures.reserve(size_t(argc));
    for (int i = 1; i < argc; ++i) {
        QImageReader reader(QString::fromLocal8Bit(argv[i]));
        pictures.push_back(reader.read());
        if (pictures.back().isNull()) {
            std::fprintf(stderr, "%s: %s\n", argv[i], qPrintable(reader.errorString()));
            return 1;
        }
    }
    return 0;
}
