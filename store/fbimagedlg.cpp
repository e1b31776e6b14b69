/*
 * Lets the user choose a picture from disk or from the document's store, with a web view on each
 * tab as preview. Typing, browsing or picking a name leads to preview(), which only shows the
 * picture. The store is changed in pictureName() alone, where a file is read, offered for scaling
 * or conversion, and added. The collection tab's preview shares the document's network manager, so
 * it shows pictures straight from the store.
 */
#include "fbimagedlg.h"

#include "fbimgconvert.h"
#include "fbimgscaledlg.h"
#include "fbstore.h"

#include "fbcomboctrl.h"
#include "fbimgsmodel.h"
#include "fbimgswidget.h"
#include "fbnetworkaccessmanager.h"
#include "fbresources.h"
#include "fbtextedit.h"
#include "fbtextframe.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

namespace {

FbNetworkAccessManager *managerOf(QWebView *view)
{
    return view ? qobject_cast<FbNetworkAccessManager *>(view->page()->networkAccessManager())
                : nullptr;
}

} // namespace

// Exactly one of m_combo and m_edit is made, depending on the model, and the other stays null;
// code that uses a tab must know which kind it has.
FbImageDlg::FbTab::FbTab(QWidget *parent, QAbstractItemModel *model)
    : QWidget(parent)
    , m_label(nullptr)
    , m_combo(nullptr)
    , m_edit(nullptr)
    , m_preview(nullptr)
{
    QGridLayout *layout = new QGridLayout(this);

    m_label = new QLabel(FbImageDlg::tr("File name:"), this);
    layout->addWidget(m_label, 0, 0);

    QWidget *field;
    if (model) {
        m_combo = new QComboBox(this);
        m_combo->setModel(model);
        m_combo->setModelColumn(0);
        field = m_combo;
    } else {
        m_edit = new FbComboCtrl(this);
        field = m_edit;
    }
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(field, 0, 1);

    FbTextFrame *frame = new FbTextFrame(this);
    frame->setMinimumSize(QSize(300, 200));
    layout->addWidget(frame, 1, 0, 1, 2);

    m_preview = new QWebView(frame);
    frame->layout()->addWidget(m_preview);
}

FbImageDlg::FbImageDlg(QWebView *view)
    : QDialog(view)
    , m_view(view)
    , m_tabs(nullptr)
    , m_fileTab(nullptr)
    , m_collectionTab(nullptr)
{
    setWindowTitle(tr("Insert picture"));

    QVBoxLayout *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    QDialogButtonBox *buttons = new QDialogButtonBox(
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, &FbImageDlg::notebookChanged);

    m_fileTab = new FbTab(m_tabs);
    m_fileTab->m_edit->setIcon(themeIcon(QStringLiteral("document-open")));
    m_fileTab->m_preview->setHtml(QString(), QUrl());
    connect(m_fileTab->m_edit, &QLineEdit::textChanged, this, &FbImageDlg::filenameChanged);
    connect(m_fileTab->m_edit, &FbComboCtrl::popup, this, &FbImageDlg::selectFile);
    m_tabs->addTab(m_fileTab, tr("Select file"));

    FbNetworkAccessManager *manager = managerOf(view);
    // Without pictures in the store there is no second tab and m_collectionTab stays null, which
    // showPicture(), pictureName() and notebookChanged() check for.
    if (manager && manager->count() > 0) {
        FbImgsModel *model = new FbImgsModel(qobject_cast<FbTextEdit *>(view), this);
        m_collectionTab = new FbTab(m_tabs, model);
        m_collectionTab->m_combo->setCurrentIndex(0);
        // Relative to the document's base URL, "#name" is answered from its store.
        m_collectionTab->m_preview->page()->setNetworkAccessManager(manager);
        // The empty page gives the preview the document's URL; pictureActivated() later reads it
        // back and changes just the fragment.
        m_collectionTab->m_preview->setHtml(QString(), view->url());
        m_tabs->addTab(m_collectionTab, tr("From collection"));
        connect(m_collectionTab->m_combo, &QComboBox::textActivated, this,
                &FbImageDlg::pictureActivated);
    }

    m_fileTab->m_edit->setFocus();
    resize(minimumSizeHint());
}

// More than a getter: on the file tab a call reads the file, may question the user through
// fitForReaders() and adds the result to the store, so it is meant for one call after acceptance.
// Failures are logged and give an empty name, the same as an empty path field.
QString FbImageDlg::pictureName() const
{
    QWidget *current = m_tabs->currentWidget();
    if (m_collectionTab && current == m_collectionTab)
        return m_collectionTab->m_combo->currentText();
    if (current != m_fileTab)
        return QString();

    const QString path = m_fileTab->m_edit->text();
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << tr("Cannot read the picture %1: %2").arg(path, file.errorString());
        return QString();
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qWarning().noquote() << tr("Cannot read the picture %1: %2").arg(path, file.errorString());
        return QString();
    }
    FbNetworkAccessManager *manager = managerOf(m_view);
    if (!manager) {
        qWarning().noquote()
                << tr("Cannot insert the picture %1: the document keeps no pictures").arg(path);
        return QString();
    }
    QString name = QFileInfo(path).fileName();
    const QByteArray fitted = fitForReaders(parentWidget(), data, &name);
    // The name may have a new extension by now, so the path is put together again: /pics/cover.gif
    // converted to PNG goes in as /pics/cover.png. No such file needs to exist, as the bytes are
    // passed along.
    return manager->add(QFileInfo(path).dir().filePath(name), fitted);
}

// The two offers come in turn. A scaled picture is JPEG or PNG already and is returned at once;
// refusing or cancelling the scaling, or an empty result, leads on to the format question with the
// original bytes. Bytes that do not decode come back unchanged, without a question.
QByteArray FbImageDlg::fitForReaders(QWidget *parent, const QByteArray &data, QString *name)
{
    const QImage image = FbImgConvert::decode(data);
    if (image.isNull())
        return data;
    const QLocale locale;
    const qint64 longest = qMax(image.width(), image.height());
    // Either limit is enough and both are exclusive: a longest side of 3000 pixels passes and 3001
    // asks, as does a 1000 × 800 picture of 1,048,577 bytes.
    if (data.size() > FbImgScaleDlg::largeBytes || longest > FbImgScaleDlg::largeSide) {
        const QString question
                = tr("The picture is large: %1, %2 × %3 pixels. Scale it down before it goes "
                     "into the book?")
                          .arg(locale.formattedDataSize(data.size()))
                          .arg(image.width())
                          .arg(image.height());
        if (QMessageBox::question(parent, tr("Insert Picture"), question) == QMessageBox::Yes) {
            FbImgScaleDlg dialog(image, data.size(), FbBinary::imageFormat(data) != "png", parent);
            if (dialog.exec() == QDialog::Accepted && !dialog.result().isEmpty()) {
                *name = FbImgConvert::convertedName(*name, dialog.format());
                return dialog.result();
            }
        }
    }
    if (!FbImgConvert::isReaderFormat(data)) {
        const QString format = QString::fromLatin1(FbBinary::imageFormat(data)).toUpper();
        const QString question = tr("Many readers show %1 pictures badly or not at all. Convert "
                                    "the picture to PNG?")
                                         .arg(format.isEmpty() ? tr("such") : format);
        if (QMessageBox::question(parent, tr("Insert Picture"), question) == QMessageBox::Yes) {
            const QByteArray png = FbImgConvert::encode(image, "PNG");
            if (!png.isEmpty()) {
                *name = FbImgConvert::convertedName(*name, "PNG");
                return png;
            }
        }
    }
    return data;
}

void FbImageDlg::showPicture(const QString &name)
{
    if (!m_collectionTab || name.isEmpty())
        return;
    const int index = m_collectionTab->m_combo->findText(name);
    if (index < 0)
        return;
    // The tab is switched first: the first switch makes notebookChanged() preview the collection's
    // first picture, and the lines below then replace it with the wanted one.
    m_tabs->setCurrentWidget(m_collectionTab);
    m_collectionTab->m_combo->setCurrentIndex(index);
    // setCurrentIndex() does not emit textActivated, which is kept for the user's own choices, so
    // the preview is asked for here.
    pictureActivated(name);
}

void FbImageDlg::pictureActivated(const QString &text)
{
    QUrl url = m_collectionTab->m_preview->url();
    // DecodedMode takes the name literally, so a percent sign in it is not read as an escape.
    url.setFragment(text, QUrl::DecodedMode);
    preview(m_collectionTab, url);
}

void FbImageDlg::filenameChanged(const QString &text)
{
    // A folder is no picture: only an existing file is previewed.
    if (!text.isEmpty() && QFileInfo(text).isFile())
        preview(m_fileTab, QUrl::fromLocalFile(text));
    else
        m_fileTab->m_preview->setHtml(QString(), QUrl());
}

void FbImageDlg::notebookChanged(int index)
{
    // Index 0 is the file tab, which is added first. Adding it already emits the signal, and
    // returning before the disconnect keeps the connection for the collection tab.
    if (index == 0)
        return;
    // The collection's first picture is shown the first time its page opens; later
    // switches keep whatever it shows.
    disconnect(m_tabs, &QTabWidget::currentChanged, this, &FbImageDlg::notebookChanged);
    if (m_collectionTab)
        pictureActivated(m_collectionTab->m_combo->itemText(0));
}

void FbImageDlg::selectFile()
{
    const QStringList filters = {
            tr("Common Graphics (*.png *.jpg *.jpeg *.gif)"),
            tr("Portable Network Graphics (PNG) (*.png)"),
            tr("JPEG (*.jpg *.jpeg)"),
            tr("Graphics Interchange Format (*.gif)"),
            tr("All Files (*)"),
    };
    const QString path = QFileDialog::getOpenFileName(
            parentWidget(), tr("Insert image..."), QString(), filters.join(QStringLiteral(";;")));
    if (!path.isEmpty())
        m_fileTab->m_edit->setText(path);
}

void FbImageDlg::preview(FbTab *tab, const QUrl &url)
{
    // The tab's present URL is passed back as the base, so that it survives the new content and
    // the next choice can build on it.
    tab->m_preview->setHtml(FbImgsWidget::previewHtml(url), tab->m_preview->url());
}
