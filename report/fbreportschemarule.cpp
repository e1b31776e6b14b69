/*
 * Runs the schema validator over the book's text, if the options ask for it, and reports its
 * errors by line and column.
 */
#include "fbreportschemarule.h"

#include "fbschemahandler.h"

void FbSchemaRule::check(FbReportContext &context) const
{
    if (!context.options().schema)
        return;
    FbSchemaHandler handler;
    handler.setLimit(0);
    handler.validate(FbSchemaHandler::utf8Document(context.document().text()));
    for (const FbSchemaMessage &message : handler.messages()) {
        // Only schema messages above a plain warning become findings.
        if (message.type == QtWarningMsg || message.kind != FbSchemaMessage::Schema)
            continue;
        context.addAt(QStringLiteral("schema"), message.line, message.column, message.text);
    }
}
