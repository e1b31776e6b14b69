#ifndef FBQUOTESRULE_H
#define FBQUOTESRULE_H

#include "fbcleanuprule.h"

// Straight and wrong or mixed curly quotes become the language's, nested by depth
// (ru «…„…“…», en “…‘…’…”, de „…‚…‘…“, fr « … » with no-break spaces); apostrophes
// inside words become ’. A paragraph whose quotes do not balance is left as it is
// and reported.
class FbQuotesRule : public FbCleanupRule
{
    Q_DECLARE_TR_FUNCTIONS(FbQuotesRule)

public:
    QString id() const override { return QStringLiteral("quotes"); }
    QString group() const override { return QStringLiteral("typography"); }
    QString title() const override { return tr("Quotation marks and apostrophes"); }
    QString example() const override;
    bool supports(const QString &language) const override;
    void setLanguage(const QString &language) override;
    void findText(const QString &text, QVector<Edit> *edits) const override;

private:
    QStringList m_quotes; // outer open, outer close, inner open, inner close
    QStringList m_elisions;
    bool m_singles = false;
    bool m_spaced = false;
};

#endif // FBQUOTESRULE_H
