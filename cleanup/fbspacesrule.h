#ifndef FBSPACESRULE_H
#define FBSPACESRULE_H

#include "fbcleanuprule.h"

// Runs of spaces become one, tabs spaces; no space before , . ; : ! ? ) ] (the
// language's list) or after ( [, and none at the paragraph's edges.
class FbSpacesRule : public FbCleanupRule
{
    Q_DECLARE_TR_FUNCTIONS(FbSpacesRule)

public:
    QString id() const override { return QStringLiteral("spaces"); }
    QString group() const override { return QStringLiteral("spaces"); }
    QString title() const override { return tr("Spaces"); }
    QString example() const override { return QStringLiteral("a  , ( b ) → a, (b)"); }
    void setLanguage(const QString &language) override;
    void findText(const QString &text, QVector<Edit> *edits) const override;

private:
    QString m_noSpaceBefore;
};

#endif // FBSPACESRULE_H
