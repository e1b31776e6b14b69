/*
 * Logs a warning with the line of the first element skipped for its depth, then skips later ones
 * without a word.
 */
#include "fbimportdepth.h"

#include "fbimportlog.h"

#include <QXmlStreamReader>

void FbImportDepth::skip(QXmlStreamReader &xml, FbImportLog &log, bool &reported)
{
    if (!reported) {
        reported = true;
        log.warning(tr("Elements nested more than %1 deep are left out, with their text.")
                            .arg(limit),
                    QStringLiteral("line %1").arg(xml.lineNumber()));
    }
    xml.skipCurrentElement();
}
