#include "fblibrarycheck.h"

#include "fbreadlimits.h"
#include "fbschemahandler.h"
#include "fbxmldecoder.h"
#include "fbzip.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QScopedPointer>

bool FbLibraryCheck::prepare(QString *error)
{
    return FbSchemaHandler::prepareThreads(error);
}

FbLibraryResult FbLibraryCheck::check(FbLibraryBook &&book)
{
    QElapsedTimer timer;
    timer.start();
    FbLibraryResult result;
    result.index = book.index;
    result.path = book.path;
    result.source = book.source;
    const auto finish = [&](FbLibraryResult::Status status) {
        result.status = status;
        result.seconds = double(timer.nsecsElapsed()) / 1e9;
        return result;
    };
    const auto fail = [&](FbLibraryResult::Status status, int line, int column,
                          const QString &text) {
        result.messages.append({false, line, column, text});
        return finish(status);
    };

    if (!book.error.isEmpty())
        return fail(FbLibraryResult::Unreadable, 0, 0, book.error);
    QByteArray bytes;
    bytes.swap(book.bytes);
    if (!book.fileName.isEmpty()) {
        QString reason;
        QScopedPointer<QIODevice> device(FbZip::openBook(book.fileName, &reason));
        if (!device)
            return fail(FbLibraryResult::Unreadable, 0, 0, reason);
        bytes = device->readAll();
    }
    result.size = bytes.size();

    {
        // The text lives only as long as the limits are looked at in it.
        FbXmlDecoder decoder;
        const bool decoded = decoder.decode(bytes);
        result.encoding = decoder.encoding();
        if (decoded && decoder.looksLikeUtf8())
            result.messages.append({true, decoder.utf8Row(), decoder.utf8Column(),
                                    decoder.utf8Warning()});
        int row = 0;
        int column = 0;
        QString reason;
        if (!FbReadLimits::check(decoder.text(), &row, &column, &reason))
            return fail(FbLibraryResult::Invalid, row, column, reason);
    }

    FbSchemaHandler handler;
    handler.setLimit(0);
    const FbSchemaHandler::Result status = handler.validate(bytes);
    bytes.clear();
    for (const FbSchemaMessage &message : handler.messages())
        result.messages.append(
                {message.type == QtWarningMsg, message.line, message.column, message.text});
    if (status == FbSchemaHandler::Valid)
        return finish(FbLibraryResult::Valid);
    // An invalid book always has an error of its own, even when no message came.
    if (handler.errorCount() == 0)
        result.messages.append({false, 0, 0, tr("The document is not valid.")});
    return finish(FbLibraryResult::Invalid);
}
