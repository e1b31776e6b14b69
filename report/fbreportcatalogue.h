#ifndef FBREPORTCATALOGUE_H
#define FBREPORTCATALOGUE_H

#include "fbreportfinding.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The rules' words and settings, kept as data in ":/report/rules.json": for each rule its
// severity, the title of its group, the message of a finding (with %1, %2 for the
// details) and the help text; for each fix the label of its menu item. Loaded once, then
// read-only: safe on any thread.
class FbReportCatalogue
{
public:
    struct Rule
    {
        QString key;
        FbReportFinding::Severity severity = FbReportFinding::Warning;
        QString title;
        QString message;
        QString help;
    };

    static const FbReportCatalogue &instance();

    // The rules in the catalogue's order, which is the order of the report's groups.
    const QStringList &keys() const { return m_keys; }
    // The rule `key`; a rule with the key alone when the catalogue lacks it.
    Rule rule(const QString &key) const;
    // The rule's severity alone (a warning when the catalogue lacks it).
    FbReportFinding::Severity severity(const QString &key) const;
    // The label of the fix `key` ("Fix" when the catalogue has none).
    QString fixLabel(const QString &key) const;

    // The rule's message with the details filled in, in the interface language.
    QString message(const QString &key, const QStringList &arguments = QStringList()) const;
    // The rule's message in the interface language, "%1" and the like still in it.
    QString pattern(const QString &key) const;
    // The pattern with %1, %2... replaced by the arguments in one pass, so that an
    // argument holding "%2" is never filled in again.
    static QString fill(const QString &pattern, const QStringList &arguments);

    // Reads a catalogue; false when the text is not one.
    bool load(const QByteArray &json);

private:
    QStringList m_keys;
    QHash<QString, Rule> m_rules;
    QHash<QString, QString> m_fixes;
};

#endif // FBREPORTCATALOGUE_H
