/*
 * Keeps a list of the document's pictures beside a web preview and turns menu choices into
 * commands pushed on the text page. A change of the current row sends its name from the list to
 * the preview and to the actions' enabled state. Bytes are read from the store of the page's
 * manager, which may be null, so the methods that reach for the store test for it. Rename, delete,
 * convert, scale, cover and download all start from the page as it is at that moment, and a
 * finished load replaces the list's model.
 */
#include "fbimgswidget.h"

#include "fbcover.h"
#include "fbimgconvert.h"
#include "fbimgscaledlg.h"
#include "fbimgscommands.h"
#include "fbimgsmodel.h"
#include "fblistview.h"
#include "fbnetworkaccessmanager.h"
#include "fbpicturedownload.h"
#include "fbstore.h"
#include "fbtextbase.h"
#include "fbtextedit.h"
#include "fbtextframe.h"
#include "fbtextpage.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

FbImgsWidget::FbImgsWidget(FbTextEdit *text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_list(nullptr)
    , m_view(nullptr)
    , m_saveAs(nullptr)
    , m_rename(nullptr)
    , m_delete(nullptr)
    , m_toPng(nullptr)
    , m_toJpeg(nullptr)
    , m_scale(nullptr)
    , m_cover(nullptr)
{
    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    QSplitter *splitter = new QSplitter(Qt::Vertical, this);
    m_list = new FbListView(splitter);
    splitter->addWidget(m_list);
    FbTextFrame *frame = new FbTextFrame(splitter);
    splitter->addWidget(frame);
    m_view = new FbTextBase(frame);
    frame->layout()->addWidget(m_view);

    // "fb2:" URLs of the current document are answered by the text page's manager.
    m_view->page()->setNetworkAccessManager(m_text->page()->networkAccessManager());

    // Equal numbers share the height evenly: QSplitter treats them as proportions of the space it
    // really has.
    splitter->setSizes({100, 100});
    layout->addWidget(splitter);

    // The page behind the text view is filled anew by a load, so the list model is rebuilt on this
    // signal; the slot ignores whether the load succeeded.
    connect(m_text, &QWebView::loadFinished, this, &FbImgsWidget::loadFinished);
    connect(m_list, &FbListView::showCurrent, this, &FbImgsWidget::showCurrent);

    // With this policy the view emits customContextMenuRequested instead of opening a menu itself,
    // which leaves room to refresh the actions first.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_saveAs = new QAction(tr("Save As..."), this);
    m_rename = new QAction(tr("Rename..."), this);
    m_delete = new QAction(tr("Delete"), this);
    connect(m_saveAs, &QAction::triggered, this, &FbImgsWidget::saveAs);
    connect(m_rename, &QAction::triggered, this, &FbImgsWidget::rename);
    connect(m_delete, &QAction::triggered, this, &FbImgsWidget::remove);
    m_toPng = new QAction(tr("Convert to PNG"), this);
    m_toJpeg = new QAction(tr("Convert to JPEG"), this);
    m_scale = new QAction(tr("Scale..."), this);
    m_cover = new QAction(tr("Use as Cover"), this);
    connect(m_cover, &QAction::triggered, this, &FbImgsWidget::useAsCover);
    connect(m_toPng, &QAction::triggered, this, &FbImgsWidget::convertToPng);
    connect(m_toJpeg, &QAction::triggered, this, &FbImgsWidget::convertToJpeg);
    connect(m_scale, &QAction::triggered, this, &FbImgsWidget::scale);
    // The order of these calls is the order of the menu, since the menu is made from the list's
    // actions().
    m_list->addAction(m_saveAs);
    m_list->addAction(m_rename);
    m_list->addAction(m_toPng);
    m_list->addAction(m_toJpeg);
    m_list->addAction(m_scale);
    m_list->addAction(m_cover);
    m_list->addAction(m_delete);
    m_download = new QAction(tr("Download Remote Pictures..."), this);
    connect(m_download, &QAction::triggered, this, &FbImgsWidget::downloadRemote);
    m_list->addAction(m_download);
    // What may be deleted depends on the text too: looked at when the menu opens, not
    // at every keystroke.
    connect(m_list, &FbListView::showCurrent, this, &FbImgsWidget::updateActions);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updateActions();
        // A scroll area reports the position in its viewport's coordinates, so the viewport does
        // the mapping; the list itself would be off by its frame and header.
        QMenu::exec(m_list->actions(), m_list->viewport()->mapToGlobal(pos), nullptr, this);
    });
    // Called directly to fill the list from the document already in the view; it must come after
    // the actions exist, because it ends in updateActions().
    loadFinished();
}

QSize FbImgsWidget::sizeHint() const
{
    return QSize(200, 200);
}

// The percent sign of "width=100%" has no digit after it, so arg() fills in just the "%1".
QString FbImgsWidget::previewHtml(const QUrl &url)
{
    // The URL carries a picture name from the book: escaped, it stays one attribute.
    return QStringLiteral("<img src=\"%1\" valign=center align=center width=100%>")
            .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped());
}

// Chooses between three previews: blank for an empty name, a message for a binary whose text
// cannot be decoded, and otherwise a small page whose image address leads back to the store.
void FbImgsWidget::showCurrent(const QString &name)
{
    // No current row (the list was just rebuilt): nothing to show rather than a
    // broken picture.
    if (name.isEmpty()) {
        m_view->setHtml(QString(), QUrl());
        return;
    }
    FbNetworkAccessManager *manager = m_text->page()->manager();
    const FbBinary *binary = manager ? manager->store()->find(name) : nullptr;
    if (binary && binary->isBroken()) {
        m_view->setHtml(QStringLiteral("<p>%1</p>")
                                .arg(tr("This picture cannot be shown: its text in the book is "
                                        "not valid base64. It is saved as it stands.")
                                             .toHtmlEscaped()),
                        QUrl());
        return;
    }
    // The address is the document's own with the picture name as fragment, which is how the
    // network manager recognises a picture of this book. DecodedMode takes a "%" in the name
    // literally: "50%.png" is written "50%25.png" in the HTML and decoded back to "50%.png" when
    // the manager looks it up.
    QUrl url = m_text->url();
    url.setFragment(name, QUrl::DecodedMode);
    m_view->setHtml(previewHtml(url), QUrl());
}

// Swaps in a fresh model. The new selection starts without a current row and announces nothing, so
// the preview is blanked and the actions are updated here by hand.
void FbImgsWidget::loadFinished()
{
    // Fetched before setModel(), which gives the view a new selection model and would leave no way
    // to reach this one. On the first call it is null, and deleting null does nothing.
    QItemSelectionModel *selection = m_list->selectionModel();
    if (QAbstractItemModel *old = m_list->model())
        old->deleteLater();
    m_view->load(QUrl());
    m_list->setModel(new FbImgsModel(m_text, this));
    // The view does not delete the selection model of the model it replaced.
    delete selection;
    m_list->reset();
    for (int column = 1; column < 4; ++column)
        m_list->resizeColumnToContents(column);
    // Column 0 stays in the model as the key that currentName() reads; hiding it has to wait until
    // the model has given the view its columns.
    m_list->setColumnHidden(0, true);
    updateActions();
}

// Takes the row from the current index but the name from column 0, whichever column was clicked.
QString FbImgsWidget::currentName() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || !m_list->model())
        return QString();
    return m_list->model()->index(current.row(), 0).data().toString();
}

void FbImgsWidget::updateActions()
{
    if (!m_saveAs)
        return;
    const QString name = currentName();
    m_saveAs->setEnabled(!name.isEmpty());
    m_rename->setEnabled(!name.isEmpty());
    m_delete->setEnabled(!name.isEmpty() && fbPictureReferences(m_text->page(), name).isEmpty());
    // An empty format turns off converting, scaling and the cover, while saving and renaming need
    // just a name. For a "png" picture, "Convert to PNG" is off and "Convert to JPEG" stays on.
    const QByteArray format = FbBinary::imageFormat(pictureData(name));
    m_toPng->setEnabled(!format.isEmpty() && format != "png");
    m_toJpeg->setEnabled(!format.isEmpty() && format != "jpeg");
    m_scale->setEnabled(!format.isEmpty());
    m_cover->setEnabled(!format.isEmpty() && FbCover::current(m_text) != name);
}

void FbImgsWidget::useAsCover()
{
    const QString name = currentName();
    QString reason;
    // A refusal without a reason passes silently; the warning needs both a false result and a text
    // to show.
    if (!name.isEmpty() && !FbCover::set(m_text, name, &reason) && !reason.isEmpty())
        QMessageBox::warning(this, qApp->applicationName(), reason);
}

QByteArray FbImgsWidget::pictureData(const QString &name) const
{
    FbStore *store = m_text->page()->manager() ? m_text->page()->manager()->store() : nullptr;
    return store && !name.isEmpty() ? store->data(name) : QByteArray();
}

// Shared end of converting and scaling: pushes one command that carries the new bytes and the
// final name. Without a store or with empty data the book is left as it is.
void FbImgsWidget::replace(const QString &name, const QByteArray &data, const char *format,
                           const QString &text)
{
    FbTextPage *page = m_text->page();
    FbStore *store = page->manager() ? page->manager()->store() : nullptr;
    if (!store || data.isEmpty())
        return;
    // A name that tells the old format ("map.gif") tells the new one; a name taken
    // already keeps the picture's own.
    QString to = FbImgConvert::convertedName(name, format);
    if (to != name && store->exists(to))
        to = name;
    page->push(new FbImgReplaceCmd(page, name, data, to, text), text);
    // A changed name resets the list's model and with it the current row, so the preview is asked
    // for by the name the picture now has.
    showCurrent(to);
}

// Decodes the stored bytes to an image and encodes that again, so a picture that cannot be decoded
// stops here with a warning, before anything is pushed.
void FbImgsWidget::convert(const char *format)
{
    const QString name = currentName();
    const QImage image = FbImgConvert::decode(pictureData(name));
    if (image.isNull()) {
        QMessageBox::warning(this, qApp->applicationName(),
                             tr("The picture \"%1\" cannot be read.").arg(name));
        return;
    }
    replace(name, FbImgConvert::encode(image, format), format,
            tr("Convert picture to %1").arg(QLatin1String(format)));
}

void FbImgsWidget::convertToPng()
{
    convert("PNG");
}

void FbImgsWidget::convertToJpeg()
{
    convert("JPEG");
}

void FbImgsWidget::scale()
{
    const QString name = currentName();
    const QByteArray data = pictureData(name);
    const QImage image = FbImgConvert::decode(data);
    if (image.isNull()) {
        QMessageBox::warning(this, qApp->applicationName(),
                             tr("The picture \"%1\" cannot be read.").arg(name));
        return;
    }
    // The dialog gets the decoded image along with the byte count of the stored picture, and
    // whether that is a JPEG. Its format() goes on to replace(), so scaling can also change the
    // name's extension.
    FbImgScaleDlg dialog(image, data.size(), FbBinary::imageFormat(data) == "jpeg", this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    replace(name, dialog.result(), dialog.format(), tr("Scale picture"));
}

// A missing store or an unknown name gives false and leaves `error` untouched; the text is set for
// file errors alone.
bool FbImgsWidget::savePicture(const QString &name, const QString &path, QString *error) const
{
    FbStore *store = m_text->page()->manager() ? m_text->page()->manager()->store() : nullptr;
    if (!store || !store->exists(name))
        return false;
    QSaveFile file(path);
    const QByteArray data = store->data(name);
    // The order matters: commit() puts the file in place and is reached only after a complete
    // write. After a short write the QSaveFile is destroyed uncommitted, and a file already at the
    // path keeps its content.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

void FbImgsWidget::saveAs()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    const QString path = QFileDialog::getSaveFileName(this, tr("Save picture"), name);
    if (path.isEmpty())
        return;
    QString error;
    if (!savePicture(name, path, &error)) {
        QMessageBox::warning(this, qApp->applicationName(),
                             tr("Cannot write file %1:\n%2.").arg(path, error));
    }
}

void FbImgsWidget::rename()
{
    const QString name = currentName();
    FbTextPage *page = m_text->page();
    FbStore *store = page->manager() ? page->manager()->store() : nullptr;
    if (name.isEmpty() || !store)
        return;
    bool ok = false;
    const QString fresh = QInputDialog::getText(this, tr("Rename picture"), tr("New name:"),
                                                QLineEdit::Normal, name, &ok)
                                  .trimmed();
    // The comparison follows the trimming, so "map.png" typed with a space after it counts as
    // unchanged and makes no undo step.
    if (!ok || fresh == name)
        return;
    QString problem;
    if (!fbIsPictureId(fresh))
        problem = tr("\"%1\" is not a valid picture name: it must start with a letter or "
                     "an underscore and hold only letters, digits, \"-\", \"_\" and \".\".")
                          .arg(fresh);
    else if (store->exists(fresh))
        problem = tr("The book already has a picture named \"%1\".").arg(fresh);
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, qApp->applicationName(), problem);
        return;
    }
    // Reached with a valid name that is free in the store, so the command need not deal with a
    // clash.
    page->push(new FbImgRenameCmd(page, name, fresh), tr("Rename picture"));
}

void FbImgsWidget::remove()
{
    const QString name = currentName();
    FbTextPage *page = m_text->page();
    // The references are looked up again because the action's enabled state dates from the last
    // updateActions(), and the text may have changed since.
    if (name.isEmpty() || !fbPictureReferences(page, name).isEmpty())
        return;
    page->push(new FbImgDeleteCmd(page, name), tr("Delete picture"));
}

// Asks first, then fetches the addresses one after another: each finished signal records a result
// and starts the next address. The function returns while this runs, and the last signal calls
// `finish`.
void FbImgsWidget::downloadRemote()
{
    FbTextPage *page = m_text->page();
    const QStringList urls = fbRemotePictures(page);
    if (urls.isEmpty()) {
        QMessageBox::information(this, qApp->applicationName(),
                                 tr("The book has no remote pictures."));
        return;
    }
    // The addresses first: nothing is fetched before the user has seen them.
    QMessageBox ask(QMessageBox::Question, qApp->applicationName(),
                    tr("Download %n remote picture(s) into the book? Only public addresses are "
                       "contacted, and only pictures of up to 20 MB are kept.",
                       nullptr, urls.size()),
                    QMessageBox::Cancel, this);
    // With 12 addresses the message lists the first ten and "...", and the detailed text holds all
    // 12.
    ask.setInformativeText(urls.mid(0, 10).join(QLatin1Char('\n'))
                           + (urls.size() > 10 ? QStringLiteral("\n...") : QString()));
    ask.setDetailedText(urls.join(QLatin1Char('\n')));
    QPushButton *download = ask.addButton(tr("Download"), QMessageBox::AcceptRole);
    download->setObjectName(QStringLiteral("download"));
    ask.exec();
    if (ask.clickedButton() != download)
        return;

    auto *fetcher = new FbPictureDownload(this);
    auto *progress = new QProgressDialog(tr("Downloading pictures..."), tr("Cancel"), 0,
                                         urls.size(), this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    // These outlive the function and are changed from lambdas that hold copies, hence the shared
    // pointers; they go when the fetcher is deleted along with its connections.
    auto pictures = std::make_shared<QVector<QPair<QString, QByteArray>>>();
    auto failures = std::make_shared<QStringList>();
    auto next = std::make_shared<int>(0);
    // The page may be destroyed while downloads run; the pictures are then dropped instead of
    // being pushed on a dead page.
    const QPointer<FbTextPage> guard = page;
    auto finish = [this, fetcher, progress, pictures, failures, guard] {
        progress->deleteLater();
        fetcher->deleteLater();
        // One command embeds all the pictures received, so a single undo takes them out together.
        if (guard && !pictures->isEmpty())
            guard->push(new FbImgEmbedCmd(guard, *pictures), tr("Download remote pictures"));
        if (!failures->isEmpty())
            QMessageBox::warning(
                    this, qApp->applicationName(),
                    tr("%n picture(s) could not be downloaded:", nullptr, failures->size())
                            + QLatin1Char('\n') + failures->join(QLatin1Char('\n')));
    };
    connect(fetcher, &FbPictureDownload::finished, this,
            [=](const QUrl &, const QByteArray &data, const QString &error) {
                // The result belongs to the address at `*next` because one download runs at a
                // time; it must be read before the counter goes up below.
                const QString url = urls.at(*next);
                if (data.isEmpty())
                    failures->append(QStringLiteral("%1: %2").arg(url, error));
                else
                    pictures->append({url, data});
                progress->setValue(++*next);
                // Tested after setValue(), which for a modal dialog processes events and may let a
                // click on Cancel in. With three addresses and the second failing, `*next` goes 1,
                // 2, 3, then `finish` embeds two pictures and reports one failure. After a cancel
                // the pictures received so far are still embedded.
                if (*next < urls.size() && !progress->wasCanceled())
                    fetcher->start(QUrl(urls.at(*next)));
                else
                    finish();
            });
    connect(progress, &QProgressDialog::canceled, fetcher, &FbPictureDownload::cancel);
    // Started last, once the signals are connected, so that no result can be missed; `urls` is
    // known not to be empty here.
    fetcher->start(QUrl(urls.first()));
}
