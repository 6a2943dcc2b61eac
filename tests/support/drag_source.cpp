// drag_source: a stand-in for a file manager under Xvfb. It shows a small window at the given
// place; a press on it starts a real drag of the given files and folders, which another program
// may take. It prints the action the target took ("copy", "link", "move" or "ignore") and ends
// a few seconds later.
// Usage: drag_source X Y PATH...
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

class Source : public QLabel {
public:
    explicit Source(QList<QUrl> urls) : QLabel(QStringLiteral("files")), urls_(std::move(urls)) {
        setAlignment(Qt::AlignCenter);
        setStyleSheet(QStringLiteral("background: #FFE082; border: 1px solid #795548;"));
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(urls_);
        drag->setMimeData(data);
        // Out of the way once the drag is on: the screen then shows only the target.
        QTimer::singleShot(300, this, [this] { move(-200, -200); });
        const Qt::DropAction action =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        const char* name = action == Qt::CopyAction   ? "copy"
                           : action == Qt::LinkAction ? "link"
                           : action == Qt::MoveAction ? "move"
                                                      : "ignore";
        std::printf("%s\n", name);
        std::fflush(stdout);
        // The target may still be reading what was dropped from this program.
        QTimer::singleShot(5000, qApp, &QApplication::quit);
    }

private:
    QList<QUrl> urls_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: drag_source X Y PATH...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (const QString& path : arguments.mid(3))
        urls.append(QUrl::fromLocalFile(path));
    Source source(urls);
    source.setWindowFlag(Qt::FramelessWindowHint);
    source.setGeometry(arguments.at(1).toInt(), arguments.at(2).toInt(), 60, 40);
    source.show();
    return application.exec();
}
