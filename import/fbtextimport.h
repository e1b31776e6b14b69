#ifndef FBTEXTIMPORT_H
#define FBTEXTIMPORT_H

#include "fbimportreader.h"

#include <QCoreApplication>
#include <QStringList>

// Plain text: decoded in the encoding chosen or detected; paragraphs found from blank
// lines, from indented first lines or, in a hard-wrapped text, by the clean-up's line
// joining; indented blocks of short lines as verse; chapter headings and scene breaks
// by the clean-up's structure detection; a title and author from the first lines when
// they look like them.
//
// The heading rule: empty or "auto" for every preset, "none", a preset ("chapter",
// "roman", "numbers", "named"), or "re:" followed by a regular expression of the
// user's that headings match whole.
class FbTextImport : public FbImportReader
{
    Q_DECLARE_TR_FUNCTIONS(FbTextImport)

public:
    bool read(QByteArray data, const FbImportOptions &options, FbBookBuilder &book,
              QString *error) override;
    QString encoding() const override { return m_encoding; }

    // The paragraphs of a decoded text (line ends already made "\n"); a paragraph of
    // verse holds its lines separated by "\n" and is flagged in `verse`.
    static QStringList paragraphs(const QString &text, QVector<bool> *verse);

private:
    QString m_encoding;
};

#endif // FBTEXTIMPORT_H
