#ifndef FBHEADINGRULE_H
#define FBHEADINGRULE_H

#include "fbcleanuprule.h"
#include "fbheadingdetector.h"

// Paragraphs that are chapter headings (Глава 5, CHAPTER ONE, Часть II, Пролог, a
// pattern of the user's) become the titles of new sections, nested where two levels
// are found. Text already in titles, verse and notes are not looked at.
class FbHeadingRule : public FbCleanupRule
{
    Q_DECLARE_TR_FUNCTIONS(FbHeadingRule)

public:
    QString id() const override { return QStringLiteral("headings"); }
    QString group() const override { return QStringLiteral("structure"); }
    QString title() const override { return tr("Chapter headings"); }
    QString example() const override { return QStringLiteral("¶ Глава 5 → section «Глава 5»"); }
    bool isBlockRule() const override { return true; }
    void findBlocks(const QVector<FbCleanupBlock> &blocks,
                    QVector<FbCleanupBlockEdit> *edits) const override;

    bool setOption(const QString &name, const QString &value, QString *error) override
    {
        return name != QLatin1String("pattern") || m_detector.setUserPattern(value, error);
    }

private:
    FbHeadingDetector m_detector;
};

#endif // FBHEADINGRULE_H
