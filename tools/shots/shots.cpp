// Takes the README's pictures of the annotation editor, the genre list, the author dialog
// and the settings dialog: opens a book in a main window, shows each of them and grabs
// the screen where they are.
#include "fbannotdlg.h"
#include "fbapplication.h"
#include "fbauthordlg.h"
#include "fbheadedit.h"
#include "fbheaditem.h"
#include "fbheadmodel.h"
#include "fbmaindock.h"
#include "fbmainwindow.h"
#include "fbsetupdlg.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>

#include <cstdio>
#include <functional>

namespace {

// Goes depth first: each row is tested before its children and its next sibling, so the first
// match from the top wins. The model must be an FbHeadModel, whose items carry the names. An
// invalid index means that no row has the name.
QModelIndex findRow(QAbstractItemModel *model, const QModelIndex &parent, const QString &name)
{
    auto *head = qobject_cast<FbHeadModel *>(model);
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (head->item(index)->name() == name)
            return index;
        const QModelIndex inner = findRow(model, index, name);
        if (inner.isValid())
            return inner;
    }
    return QModelIndex();
}

// The screen inside the union of the widgets' frames.
bool grab(const QList<QWidget *> &widgets, const QString &path)
{
    QRect area;
    for (QWidget *widget : widgets)
        area |= widget->frameGeometry();
    // Window 0 stands for the whole screen, so the picture shows what is visible in that
    // rectangle, a dialog on top of the window included.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    return shot.save(path);
}

// The wait needs a running event loop. A nested one, such as that of a modal dialog, serves too.
void later(int ms, std::function<void()> work)
{
    QTimer::singleShot(ms, qApp, work);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object is built, so that standard paths looked up from then on
    // lead to test folders and not to the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    FbApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: quillfold-shots BOOK OUTPUT-FOLDER\n");
        return 2;
    }
    const QString book = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);

    auto *window = new FbMainWindow(book);
    window->resize(960, 640);
    window->move(20, 20);
    window->show();
    FbMainDock *dock = window->findChild<FbMainDock *>();
    // Stays 1 until the last picture has been dealt with. main() returns this and not the value of
    // exec(), so a run that ends early reports failure.
    int result = 1;

    // The steps are nested timers, each giving the windows time to be drawn before the next one
    // acts. Capturing by reference works for main()'s own variables, which live until exec()
    // returns. Pointers declared inside a step, such as dialog, tree or combo, are copied, as that
    // step's frame is gone when the next timer fires.
    later(3000, [&]() {
        dock->switchMode(FbMainDock::ModeHead);
        FbHeadEdit *head = dock->headEdit();
        QTreeView *tree = head;
        const QModelIndex annotation
                = findRow(tree->model(), QModelIndex(), QStringLiteral("annotation"));
        const QModelIndex value = annotation.sibling(annotation.row(), 1);
        tree->setCurrentIndex(value);
        // Armed before activated() is emitted below: if the editor runs an event loop of its own,
        // the emit does not return until the dialog closes, and it is this timer that moves, grabs
        // and closes it.
        later(800, [&, window]() {
            auto *dialog = qobject_cast<FbAnnotDlg *>(QApplication::activeModalWidget());
            if (!dialog) {
                std::fprintf(stderr, "the annotation editor did not open\n");
                qApp->exit(1);
                return;
            }
            dialog->move(window->geometry().topLeft() + QPoint(180, 90));
            later(800, [&, dialog, window]() {
                grab({window, dialog}, out + QStringLiteral("/annotation-editor.png"));
                dialog->reject();
                later(300, [&, window]() {
                    FbHeadEdit *head = dock->headEdit();
                    QTreeView *tree = head;
                    const QModelIndex genre
                            = findRow(tree->model(), QModelIndex(), QStringLiteral("genre"));
                    const QModelIndex cell = genre.sibling(genre.row(), 1);
                    tree->setCurrentIndex(cell);
                    // Opens the cell's editor, which the next step looks for among the children of
                    // the viewport.
                    tree->edit(cell);
                    later(300, [&, window, tree]() {
                        auto *combo = tree->viewport()->findChild<QComboBox *>();
                        if (!combo) {
                            std::fprintf(stderr, "the genre list did not open\n");
                            qApp->exit(1);
                            return;
                        }
                        combo->showPopup();
                        later(800, [&, window, combo]() {
                            // The drop-down list is a window of its own and may reach beyond the
                            // main one, so its frame is added to the area.
                            grab({window, combo->view()->window()},
                                 out + QStringLiteral("/genre-list.png"));
                            combo->hidePopup();
                            auto *author = new FbAuthorDlg(window);
                            author->setValues(
                                    {{QStringLiteral("first-name"), QStringLiteral("Edmund")},
                                     {QStringLiteral("last-name"), QStringLiteral("Leamy")},
                                     {QStringLiteral("nickname"), QStringLiteral("eleamy")}});
                            author->show();
                            author->move(window->geometry().topLeft() + QPoint(200, 120));
                            later(600, [&, window, author]() {
                                grab({author}, out + QStringLiteral("/author-dialog.png"));
                                author->close();
                                auto *setup = new FbSetupDlg(window);
                                setup->show();
                                setup->move(window->geometry().topLeft() + QPoint(200, 120));
                                later(600, [&, window, setup]() {
                                    grab({setup}, out + QStringLiteral("/settings.png"));
                                    setup->close();
                                    result = 0;
                                    window->close();
                                    qApp->exit(0);
                                });
                            });
                        });
                    });
                });
            });
        });
        emit static_cast<QAbstractItemView *>(tree)->activated(value);
    });
    app.exec();
    return result;
}
