#include "fbresave.h"

#include "fbmarkupwalk.h"
#include "fboutputfile.h"
#include "fbreadthread.h"
#include "fbsavehandler.h"
#include "fbstore.h"
#include "fbtextpage.h"
#include "fbxmlwriter.h"
#include "fbzip.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QTextCodec>
#include <QUrl>
#include <QWebSettings>
#include <QVector>
#include <QWebView>

#include <cstdio>

namespace {

void printError(const QString &text)
{
    fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    fflush(stderr);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("FbCommandLine", text);
}

qint64 now()
{
    // Started once, also when books are resaved on several threads at once.
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.nsecsElapsed();
}

// Holds back the messages of a walk that may be thrown away, so that a book the page
// saves after all does not tell them twice; release() hands them on as they came. Books
// may be resaved on several threads at once: each holds only its own thread's messages.
class HeldMessages
{
public:
    HeldMessages()
    {
        QMutexLocker lock(&s_mutex);
        if (s_holders++ == 0)
            s_previous = qInstallMessageHandler(&route);
        t_held = this;
    }
    ~HeldMessages() { stop(); }

    void release()
    {
        stop();
        for (const Message &message : qAsConst(m_messages)) {
            const QMessageLogContext context(message.file.constData(), message.line,
                                             message.function.constData(),
                                             message.category.constData());
            qt_message_output(message.type, context, message.text);
        }
        m_messages.clear();
    }

private:
    struct Message
    {
        QtMsgType type;
        QByteArray file;
        int line;
        QByteArray function;
        QByteArray category;
        QString text;
    };

    static void route(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (HeldMessages *held = t_held) {
            held->m_messages.append({type, QByteArray(context.file), context.line,
                                     QByteArray(context.function), QByteArray(context.category),
                                     text});
            return;
        }
        QtMessageHandler previous;
        {
            QMutexLocker lock(&s_mutex);
            previous = s_previous;
        }
        if (previous && previous != &route)
            previous(type, context, text);
        else
            fprintf(stderr, "%s\n", qPrintable(text));
    }
    void stop()
    {
        if (!m_active)
            return;
        m_active = false;
        t_held = nullptr;
        QMutexLocker lock(&s_mutex);
        if (--s_holders == 0)
            qInstallMessageHandler(s_previous);
    }

    static QMutex s_mutex;
    static int s_holders;
    static QtMessageHandler s_previous;
    static thread_local HeldMessages *t_held;
    bool m_active = true;
    QVector<Message> m_messages;
};

QMutex HeldMessages::s_mutex;
int HeldMessages::s_holders = 0;
QtMessageHandler HeldMessages::s_previous = nullptr;
thread_local HeldMessages *HeldMessages::t_held = nullptr;

} // namespace

FbResave::FbResave(const QString &input, const QString &output, const QString &encoding)
    : m_input(input)
    , m_output(output)
    , m_encoding(encoding)
    , m_times(qEnvironmentVariableIsSet("QUILLFOLD_RESAVE_TIMES"))
    , m_started(now())
{
    m_last = m_started;
    auto report = [this](int row, int col, const QString &msg) {
        tell(false,
             QObject::tr("Parse error at line %1, column %2: %3").arg(row).arg(col).arg(msg));
    };
    auto fail = [this, report](int row, int col, const QString &msg) {
        report(row, col, msg);
        m_failed = true;
    };
    // A warning tells of something the reader read or repaired; the book is written.
    auto warn = [this](int row, int col, const QString &msg) {
        tell(true, QObject::tr("Warning at line %1, column %2: %3").arg(row).arg(col).arg(msg));
    };
    connect(this, &FbResave::warning, this, warn);
    connect(this, &FbResave::error, this, fail);
    connect(this, &FbResave::fatal, this, fail);
}

FbResave::~FbResave() = default;

void FbResave::tell(bool warning, const QString &text, bool named)
{
    if (!m_sink) {
        printError(named ? m_input + QLatin1String(": ") + text : text);
        return;
    }
    // The sink's messages are told after the book's name already.
    const QString prefix = m_input + QLatin1String(": ");
    m_sink(warning, !named && text.startsWith(prefix) ? text.mid(prefix.size()) : text);
}

void FbResave::mark(const char *phase)
{
    if (!m_times)
        return;
    const qint64 t = now();
    // The time since the previous mark, not since the start: 2,500,000 ns between two marks prints
    // as 2.5 ms.
    fprintf(stderr, "resave %-8s %8.1f ms\n", phase, (t - m_last) / 1e6);
    m_last = t;
}

void FbResave::html(const QString &html, FbStore *store)
{
    m_html = html;
    m_store = store;
    // The reader's thread object, the store's parent so far, deletes itself.
    store->setParent(this);
}

void FbResave::setInputBytes(const QByteArray &book)
{
    m_inputBytes = book;
    m_fromBytes = true;
}

bool FbResave::read()
{
    // The file, or the book inside a zip, or the bytes given.
    QString reason;
    QIODevice *file = nullptr;
    if (m_fromBytes) {
        auto *buffer = new QBuffer;
        buffer->setData(m_inputBytes);
        buffer->open(QIODevice::ReadOnly);
        m_inputBytes.clear();
        file = buffer;
    } else {
        file = FbZip::openBook(m_input, &reason);
    }
    if (!file) {
        tell(false, reason, false);
        return false;
    }
    QEventLoop loop;
    FbReadThread::execute(this, QString(), file);
    // The reader delivers the book (or its diagnostics) and then deletes itself.
    const auto readers = findChildren<FbReadThread *>(QString(), Qt::FindDirectChildrenOnly);
    for (FbReadThread *reader : readers)
        connect(reader, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    if (m_failed)
        return false;
    if (!m_store) {
        tell(false, tr("%1: the book could not be read.").arg(m_input), false);
        return false;
    }
    return true;
}

bool FbResave::loadPage(QWebView *view)
{
    auto page = new FbTextPage(view);
    view->setPage(page);
    // Nobody sees this page: the engine builds the document without styling, laying out
    // or decoding pictures, which only serve the eye. The document is the same.
    page->settings()->setAttribute(QWebSettings::AutoLoadImages, false);
    page->settings()->setUserStyleSheetUrl(QUrl(
            QStringLiteral("data:text/css;charset=utf-8,html%7Bdisplay:none%20!important%7D")));
    QEventLoop loop;
    bool loaded = true;
    connect(page, &QWebPage::loadFinished, &loop, [&](bool ok) { loaded = loaded && ok; });
    connect(page, &FbTextPage::loading, &loop, [&](bool busy) {
        if (!busy)
            loop.quit();
    });
    FbStore *store = m_store;
    m_store = nullptr;
    page->html(m_html, store);
    // The page has taken the markup; it is not held through the load and the walk.
    m_html = QString();
    if (page->isLoading())
        loop.exec();
    if (!loaded)
        tell(false, tr("%1: the page of the book could not be loaded.").arg(m_input), false);
    return loaded;
}

int FbResave::write(QWebView *view, const FbMarkupWalk *walk)
{
    if (m_outputBytes)
        return writeBytes(view, walk);
    FbOutputFile out(m_output);
    auto cannotWrite = [&](const QString &reason) {
        tell(false, QObject::tr("Cannot write file %1: %2.").arg(m_output, reason), false);
        return 1;
    };
    if (!out.open())
        return cannotWrite(out.errorString());
    // A zip gets the book written into memory and then the whole archive.
    const bool zipped = FbZip::isZip(m_output);
    QBuffer book;
    if (zipped)
        book.open(QIODevice::WriteOnly);
    QIODevice *target = zipped ? static_cast<QIODevice *>(&book) : out.device();

    bool saved;
    // The writer's own failures (not the device's) are told by the save handler.
    bool told = false;
    QString reason;
    if (view) {
        FbXmlWriter writer(view, target);
        if (!m_encoding.isEmpty())
            writer.setCodec(m_encoding.toLatin1());
        writer.setRefuseUnencodableComments(!m_force);
        FbSaveHandler handler(&writer);
        handler.setReleaseMemory(true);
        saved = handler.save();
        told = !saved && !writer.deviceFailed() && !writer.errorString().isEmpty();
        if (!saved)
            reason = writer.deviceFailed() || writer.errorString().isEmpty() ? out.errorString()
                                                                             : writer.errorString();
    } else {
        FbXmlWriter writer(m_store, walk->style(), target);
        if (!m_encoding.isEmpty())
            writer.setCodec(m_encoding.toLatin1());
        writer.setRefuseUnencodableComments(!m_force);
        FbSaveHandler handler(&writer);
        HeldMessages held;
        saved = handler.begin() && walk->walk(&handler) && handler.end();
        if (!walk->isPlain()) {
            // The markup is the page's to save after all: nothing of this is kept.
            out.cancel();
            return notPlain;
        }
        held.release();
        told = !saved && !writer.deviceFailed() && !writer.errorString().isEmpty();
        if (!saved)
            reason = writer.deviceFailed() || writer.errorString().isEmpty() ? out.errorString()
                                                                             : writer.errorString();
    }
    mark("walk");
    if (!saved) {
        out.cancel();
        return told ? 1 : cannotWrite(reason);
    }
    if (zipped) {
        QByteArray zip;
        if (!FbZip::packBookLike(m_input, m_output, book.data(), &zip, &reason)) {
            out.cancel();
            tell(false, reason, false);
            return 1;
        }
        if (out.device()->write(zip) != zip.size()) {
            const QString reason = out.errorString();
            out.cancel();
            return cannotWrite(reason);
        }
    }
    if (!out.commit())
        return cannotWrite(out.errorString());
    mark("commit");
    return 0;
}

int FbResave::writeBytes(QWebView *view, const FbMarkupWalk *walk)
{
    QBuffer book;
    book.open(QIODevice::WriteOnly);
    bool saved;
    QString reason;
    if (view) {
        FbXmlWriter writer(view, &book);
        if (!m_encoding.isEmpty())
            writer.setCodec(m_encoding.toLatin1());
        FbSaveHandler handler(&writer);
        handler.setReleaseMemory(true);
        saved = handler.save();
        reason = writer.errorString();
    } else {
        FbXmlWriter writer(m_store, walk->style(), &book);
        if (!m_encoding.isEmpty())
            writer.setCodec(m_encoding.toLatin1());
        FbSaveHandler handler(&writer);
        HeldMessages held;
        saved = handler.begin() && walk->walk(&handler) && handler.end();
        if (!walk->isPlain())
            return notPlain;
        held.release();
        reason = writer.errorString();
    }
    mark("walk");
    if (!saved) {
        tell(false, tr("%1: the book could not be written: %2").arg(m_input, reason), false);
        return 1;
    }
    *m_outputBytes = book.data();
    return 0;
}

int FbResave::run()
{
    if (!m_encoding.isEmpty() && !QTextCodec::codecForName(m_encoding.toLatin1())) {
        tell(false, tr("Unknown encoding: %1").arg(m_encoding), false);
        return 1;
    }
    if (!read())
        return 1;
    mark("read");
    if (!m_step && !qEnvironmentVariableIsSet("QUILLFOLD_RESAVE_PAGE")) {
        // The walk checks the markup as it writes it, in one pass; markup it refuses
        // halfway leaves nothing written, and the page takes it.
        const FbMarkupWalk walk(m_html, FbMarkupWalk::CheckWhileWalking);
        mark("check");
        if (walk.isPlain()) {
            const int status = write(nullptr, &walk);
            if (status != notPlain)
                return status;
        }
        if (m_times)
            fprintf(stderr, "resave through the page: %s\n", qPrintable(walk.reason()));
    }
    if (m_withoutPage)
        return NeedsPage;
    QWebView view;
    if (!loadPage(&view))
        return 1;
    mark("page");
    if (m_step) {
        const int status = m_step(&view);
        mark("step");
        if (status >= 0)
            return status;
    }
    return write(&view, nullptr);
}
