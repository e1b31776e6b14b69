#include "fblibrarycheck.h"

#include "fblibrarysource.h"
#include "fbreadlimits.h"
#include "fbreport.h"
#include "fbschemahandler.h"
#include "fbxmldecoder.h"
#include "fbzip.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QJsonArray>
#include <QScopedPointer>

namespace {

// One book through its steps: read, decoded and measured against the limits.
class Steps
{
public:
    explicit Steps(FbLibraryBook &&book)
        : m_book(std::move(book))
    {
        m_timer.start();
        m_result.index = m_book.index;
        m_result.path = m_book.path;
        m_result.source = m_book.source;
    }

    FbLibraryResult &result() { return m_result; }
    QByteArray &bytes() { return m_bytes; }

    // The book's bytes, from the archive or read now; false when it cannot be read.
    bool read()
    {
        if (m_book.error.isEmpty())
            FbLibrarySource::unpack(&m_book);
        if (!m_book.error.isEmpty())
            return fail(FbLibraryResult::Unreadable, 0, 0, m_book.error);
        m_bytes.swap(m_book.bytes);
        if (!m_book.fileName.isEmpty()) {
            QString reason;
            QScopedPointer<QIODevice> device(FbZip::openBook(m_book.fileName, &reason));
            if (!device)
                return fail(FbLibraryResult::Unreadable, 0, 0, reason);
            m_bytes = device->readAll();
        }
        m_result.size = m_bytes.size();
        return true;
    }

    // The encoding, a warning for UTF-8 bytes under a single-byte declaration, and the
    // limits on the shape, which the parsers would take minutes over.
    bool decode()
    {
        int row = 0;
        int column = 0;
        QString reason;
        // Most books are valid UTF-8 read as such: their limits are looked at in the bytes,
        // and nothing is decoded that nobody reads.
        int size = 0;
        int bomSize = 0;
        if (FbXmlDecoder::isPlainUtf8(m_bytes, &size, &bomSize)) {
            m_result.encoding = QStringLiteral("UTF-8");
            if (!FbReadLimits::checkUtf8(m_bytes, bomSize, &row, &column, &reason))
                return fail(FbLibraryResult::Invalid, row, column, reason);
            return true;
        }
        // The text lives only as long as the limits are looked at in it.
        FbXmlDecoder decoder;
        const bool decoded = decoder.decode(m_bytes);
        m_result.encoding = decoder.encoding();
        if (decoded && decoder.looksLikeUtf8())
            m_result.messages.append(
                    {true, decoder.utf8Row(), decoder.utf8Column(), decoder.utf8Warning()});
        if (!FbReadLimits::check(decoder.text(), &row, &column, &reason))
            return fail(FbLibraryResult::Invalid, row, column, reason);
        return true;
    }

    bool fail(FbLibraryResult::Status status, int line, int column, const QString &text)
    {
        m_result.messages.append({false, line, column, text});
        m_result.status = status;
        return false;
    }

    FbLibraryResult finish(FbLibraryResult::Status status)
    {
        m_result.status = status;
        return finish();
    }

    FbLibraryResult finish()
    {
        m_bytes.clear();
        m_result.seconds = double(m_timer.nsecsElapsed()) / 1e9;
        return std::move(m_result);
    }

private:
    FbLibraryBook m_book;
    FbLibraryResult m_result;
    QByteArray m_bytes;
    QElapsedTimer m_timer;
};

} // namespace

bool FbLibraryCheck::prepare(QString *error)
{
    return FbSchemaHandler::prepareThreads(error);
}

FbLibraryResult FbLibraryCheck::check(FbLibraryBook &&book)
{
    Steps steps(std::move(book));
    if (!steps.read() || !steps.decode())
        return steps.finish();
    FbLibraryResult &result = steps.result();
    FbSchemaHandler handler;
    handler.setLimit(0);
    const FbSchemaHandler::Result status = handler.validate(steps.bytes());
    for (const FbSchemaMessage &message : handler.messages())
        result.messages.append(
                {message.type == QtWarningMsg, message.line, message.column, message.text});
    if (status == FbSchemaHandler::Valid)
        return steps.finish(FbLibraryResult::Valid);
    // An invalid book always has an error of its own, even when no message came.
    if (handler.errorCount() == 0)
        result.messages.append({false, 0, 0, tr("The document is not valid.")});
    return steps.finish(FbLibraryResult::Invalid);
}

FbLibraryResult FbLibraryCheck::report(FbLibraryBook &&book)
{
    Steps steps(std::move(book));
    FbLibraryResult &result = steps.result();
    result.reported = true;
    FbReportResult report;
    const bool readable = steps.read() && steps.decode();
    if (readable) {
        // The decoder's warning is the report's to give, in its own words.
        result.messages.clear();
        report = FbReport::run(steps.bytes());
    } else {
        // What stopped the book is a finding of the report like any other.
        report.wellFormed = false;
        for (const FbLibraryMessage &message : qAsConst(result.messages)) {
            FbReportFinding finding;
            finding.rule = QStringLiteral("file");
            finding.severity = message.warning ? FbReportFinding::Warning : FbReportFinding::Error;
            finding.message = message.text;
            finding.line = message.line;
            finding.column = message.column;
            report.findings.append(finding);
        }
        result.messages.clear();
    }
    for (const FbReportFinding &finding : qAsConst(report.findings)) {
        result.reportLines.append(FbReport::textLine(result.path, finding));
        if (finding.severity != FbReportFinding::Hint)
            result.messages.append({finding.severity == FbReportFinding::Warning, finding.line,
                                    finding.column, finding.message});
    }
    // Its "file" is the record's "path" again, as a report of a single book names it.
    result.report = FbReport::toJson(result.path, report);
    if (!readable)
        return steps.finish();
    return steps.finish(report.hasErrors() ? FbLibraryResult::Invalid : FbLibraryResult::Valid);
}
