// Writes the application icon in every size the desktop asks for, from the one source image:
// icon_sizes SOURCE.png OUT_DIR SIZE...  (OUT_DIR/NxN/apps/snapwit.png)
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: icon_sizes SOURCE OUT_DIR SIZE...\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "icon_sizes: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        QDir().mkpath(dir);
        const QImage scaled =
            source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!scaled.save(dir + QStringLiteral("/snapwit.png"))) {
            std::fprintf(stderr, "icon_sizes: cannot write size %d\n", size);
            return 1;
        }
    }
    return 0;
}
